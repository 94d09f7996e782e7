#include "Model/QMReImageEntity.h"

QMReImageEntity::QMReImageEntity()
{
    setFileType(FileTypeImage);
}

QMReImageEntity::~QMReImageEntity() = default;
