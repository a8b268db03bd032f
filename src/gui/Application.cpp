#include "gui/Application.h"

#include "core/AppError.h"
#include "core/ErrorGuard.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    applyDesignedFonts();
}

void Application::applyDesignedFonts()
{
    // Both are installed outside fontconfig's folders, so they are registered by hand.
    const auto registerFont = [](const char *file) {
        for (const char *folder : {"/usr/share/wine/fonts/", "/usr/share/fonts/truetype/wine/"}) {
            const QString path = QString::fromLatin1(folder) + QString::fromLatin1(file);
            if (QFile::exists(path))
                return QFontDatabase::addApplicationFont(path);
        }
        return -1;
    };
    registerFont("wingding.ttf");
    // The designed layouts were made for the 8-point "MS Sans Serif"; a metric-compatible
    // one keeps their captions whole. Printed documents choose their own fonts.
    const int sans = registerFont("ms_sans_serif.ttf");
    const QStringList families = sans >= 0 ? QFontDatabase::applicationFontFamilies(sans) : QStringList();
    QFont font(families.isEmpty() ? QStringLiteral("Liberation Sans") : families.first());
    font.setPointSize(8);
    QApplication::setFont(font);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    const auto operation = [receiver] {
        return receiver && !receiver->objectName().isEmpty() ? receiver->objectName() : QStringLiteral("event handler");
    };
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportError(operation(), e);
    } catch (...) {
        ReportError(operation(), AppError(5, QStringLiteral("Unexpected error")));
    }
    return false;
}
