#include "platform/sys/FileMask.h"

FileMask::FileMask(const QString& mask) : mask_(mask.trimmed())
{
    if (mask_ == QLatin1String("*") || mask_ == QLatin1String("*.*")) {
        all_ = true;
        return;
    }
    QString cuerpo = mask_;
    bool extensionOpcional = false;
    if (cuerpo.endsWith(QLatin1String(".*"))) {
        cuerpo.chop(2);
        extensionOpcional = true;
    }
    QString patron;
    for (QChar c : cuerpo) {
        if (c == QLatin1Char('*'))
            patron += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            patron += QLatin1Char('.');
        else
            patron += QRegularExpression::escape(QString(c));
    }
    if (extensionOpcional)
        patron += QLatin1String("(\\..*)?");
    re_.setPattern(QRegularExpression::anchoredPattern(patron));
    re_.setPatternOptions(QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

bool FileMask::matches(const QString& baseName) const
{
    if (baseName.isEmpty() || baseName == QLatin1String(".") || baseName == QLatin1String(".."))
        return false;
    if (all_)
        return true;
    if (mask_.isEmpty())
        return false;
    return re_.match(baseName).hasMatch();
}
