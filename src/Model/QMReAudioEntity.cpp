#include "Model/QMReAudioEntity.h"

QMReAudioEntity::QMReAudioEntity()
{
    setFileType(FileTypeAudio);
}

QMReAudioEntity::~QMReAudioEntity() = default;
