#include "platform/PathNames.h"

#include <QDir>

namespace sarvinel {

namespace {

QStringView withoutTrailingSlashes(QStringView path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Index of the "." that starts the extension of a last component, or -1.
qsizetype extensionDot(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    return dot;
}

} // namespace

QString lastPathComponent(QStringView path)
{
    const QStringView trimmed = withoutTrailingSlashes(path);
    if (trimmed == u"/")
        return QStringLiteral("/");
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1).toString();
}

QString pathExtension(QStringView path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString deletingPathExtension(QStringView path)
{
    const QStringView trimmed = withoutTrailingSlashes(path);
    const qsizetype nameStart = trimmed.lastIndexOf(u'/') + 1;
    const qsizetype dot = extensionDot(trimmed.mid(nameStart));
    if (dot < 0)
        return trimmed.toString();
    return trimmed.left(nameStart + dot).toString();
}

QString deletingLastPathComponent(QStringView path)
{
    const QStringView trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed.left(slash).toString();
}

QString appendingPathComponent(QStringView folder, QStringView name)
{
    if (folder.isEmpty())
        return name.toString();
    // Made at its final size: every card keeps its path for as long as the
    // index, and appending would leave each one with room to grow.
    const bool needsSlash = !folder.endsWith(u'/');
    QString path;
    path.reserve(folder.size() + (needsSlash ? 1 : 0) + name.size());
    path.append(folder);
    if (needsSlash)
        path.append(u'/');
    path.append(name);
    return path;
}

QString standardizedPath(QStringView path)
{
    return QDir::cleanPath(path.toString());
}

} // namespace sarvinel
