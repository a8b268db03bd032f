// Installing the services: the last installed is current, ending an installer brings back
// the one before, and with none installed each accessor answers with its null object.

#include "core/AppError.h"
#include "core/model/modGlobals.h"
#include "core/services/ArchiveWriter.h"
#include "core/services/CardSealer.h"
#include "core/services/Dialogs.h"
#include "core/services/PrintService.h"
#include "core/services/Registry.h"
#include "core/services/Services.h"
#include "core/services/Shell.h"

#include <QtTest>

#include <optional>

namespace {

class NamedShell final : public Shell
{
public:
    explicit NamedShell(QString name, QStringList *ended = nullptr) : m_name(std::move(name)), m_ended(ended) {}
    ~NamedShell() override
    {
        if (m_ended)
            *m_ended << m_name + (&shell() == this ? QStringLiteral(" while installed") : QString());
    }
    bool openDocument(const QString &path) override { return path == m_name; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    bool printDocument(const QString &) override { return false; }

private:
    QString m_name;
    QStringList *m_ended;
};

bool current(const QString &name)
{
    return shell().openDocument(name);
}

} // namespace

class ServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void theLastInstalledIsCurrentUntilItsInstallerEnds()
    {
        // The shells are installed by reference and declared before the installers, so they
        // outlive them even when a failed check returns early.
        NamedShell a(QStringLiteral("a")), b(QStringLiteral("b"));
        auto outer = std::make_unique<ServiceInstaller>();
        outer->install<Shell>(a);
        auto inner = std::make_unique<ServiceInstaller>();
        inner->install<Shell>(b);
        QVERIFY(current(QStringLiteral("b")));
        inner.reset();
        QVERIFY(current(QStringLiteral("a")));

        // Ended out of order, an installer removes only its own service.
        inner = std::make_unique<ServiceInstaller>();
        inner->install<Shell>(b);
        outer.reset();
        QVERIFY(current(QStringLiteral("b")));
        inner.reset();
        QVERIFY(!current(QStringLiteral("a")) && !current(QStringLiteral("b")));
    }

    void anOwnedServiceEndsAfterItIsRemovedLastFirst()
    {
        // Declared outside the inner block because the shells' destructors write to it as the
        // installer ends.
        QStringList ended;
        {
            ServiceInstaller installer;
            NamedShell &first = installer.install<Shell>(std::make_unique<NamedShell>(QStringLiteral("first"), &ended));
            installer.install<Shell>(std::make_unique<NamedShell>(QStringLiteral("second"), &ended));
            QVERIFY(current(QStringLiteral("second")));
            QVERIFY(first.openDocument(QStringLiteral("first")));
        }
        // Neither entry carries the suffix " while installed", so each shell had left the accessor
        // before it was destroyed.
        QCOMPARE(ended, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    }

    void withNothingInstalledTheNullObjectsAnswer()
    {
        QVERIFY(!shell().openDocument(QStringLiteral("/tmp/x.pdf")));
        QVERIFY(!shell().startProgram(QStringLiteral("true")));
        QString value;
        QVERIFY(!registry().read(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("Software"),
                                 QStringLiteral("Path"), value));
        // The null object answers OK even to a Yes/No question, so a caller that tests for Yes
        // takes it as not confirmed.
        QCOMPARE(dialogs().messageBox({QStringLiteral("Sure?"), {}, MsgButtons::YesNo}), MsgResult::OK);
        QCOMPARE(dialogs().inputBox(QStringLiteral("Name"), {}, QStringLiteral("x")), std::nullopt);
        gDocumentKind = DocumentKind::Sheets2PerPage;
        QVERIFY(!printService().PrintDocument());
        QVERIFY(!printService().lastFailed());
        QVERIFY(!archiveWriterFactory().make());
    }

    void withoutASealerACardNumberIsRefused()
    {
        QCOMPARE(cardSealer().seal(QString()), QString());
        QVERIFY_THROWS_EXCEPTION(AppError, cardSealer().seal(QStringLiteral("4111111111111111")));
        // An empty string unseals to a present but empty value, while text that cannot be unsealed
        // gives nullopt; callers can tell no number from an unreadable one.
        QCOMPARE(cardSealer().unseal(QString()), std::optional<QString>(QString()));
        QCOMPARE(cardSealer().unseal(QStringLiteral("sealed")), std::nullopt);
    }
};

QTEST_MAIN(ServicesTest)
#include "tst_services.moc"
