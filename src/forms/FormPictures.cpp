#include "FormPictures.h"

#include <QFile>

#include <stdexcept>

TBitmap FormPicture(const std::string& name)
{
    QFile file(QString::fromStdString(":/forms/pictures/" + name));
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("missing form picture " + name);
    const QByteArray bytes = file.readAll();
    TBitmap bitmap;
    bitmap.LoadFromBytes({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())});
    return bitmap;
}
