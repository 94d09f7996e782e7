#include "Model/QMReVideoEntity.h"

QMReVideoEntity::QMReVideoEntity()
{
    setFileType(FileTypeVideo);
}

QMReVideoEntity::~QMReVideoEntity() = default;
