/*
 * Reads a whole compiled-in resource; a path that does not open throws std::logic_error naming it.
 */
#include "Resources.h"

#include <QFile>

#include <stdexcept>

std::vector<uint8_t> ResourceBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("missing resource " + path);
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}
