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
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    QApplication::setFont(font);
    // Installed outside fontconfig's folders, so it is registered by hand.
    for (const char *path : {"/usr/share/wine/fonts/wingding.ttf", "/usr/share/fonts/truetype/wine/wingding.ttf"})
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        const QString name = receiver && !receiver->objectName().isEmpty() ? receiver->objectName()
                                                                            : QStringLiteral("event handler");
        ReportError(name, e);
    } catch (...) {
        const QString name = receiver && !receiver->objectName().isEmpty() ? receiver->objectName()
                                                                            : QStringLiteral("event handler");
        ReportError(name, AppError(5, QStringLiteral("Unexpected error")));
    }
    return false;
}
