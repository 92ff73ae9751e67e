// A setlist made on screen, end to end, with the whole program in-process: "New Setlist" in
// the drawer, its name typed with real keys (a refused name first), songs found and added in
// the editor, a section, a move, Back with its question, the setlist on the home screen and
// played on the song page, and deleted again from the title bar.
#include "core/messages/popup_host.h"
#include "support/ui/app_fixture.h"
#include "ui/app_entry.h"
#include "ui/shell/navigation_stack.h"
#include "support/test_main.h"

#include <QFile>
#include <QQuickItem>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

class TestSetlistEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void makePlayAndDeleteASetlist();

private:
    // Types `text` key by key into the item that has the focus.
    void typeKeys(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(&m_app->window(), c.toLatin1());
    }
    bool clickNamed(const QString& name)
    {
        QQuickItem* found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = m_app->itemNamed(name)) != nullptr && found->isEnabled(); }))
            return false;
        return AppFixture::click(found);
    }
    QString title() const { return m_app->text(QStringLiteral("screenTitle")); }
    // The editor's rows in their order, by the titles they show.
    QStringList entryTitles() const
    {
        QList<QQuickItem*> rows = m_app->items(QStringLiteral("setlistEntryRow"));
        rows.removeIf([](QQuickItem* row) { return !row->isVisible(); });
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->property("index").toInt() < b->property("index").toInt(); });
        QStringList titles;
        for (QQuickItem* row : rows)
            titles << AppFixture::itemsNamed(row, QStringLiteral("entryTitle")).value(0)->property("text").toString();
        return titles;
    }
    QStringList visibleNames(const QString& objectName) const
    {
        QList<QQuickItem*> found = m_app->items(objectName);
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        QStringList names;
        for (QQuickItem* item : found) {
            if (item->isVisible())
                names << AppFixture::accessibleName(item);
        }
        return names;
    }

    std::unique_ptr<AppFixture> m_app;
};

void TestSetlistEditor::makePlayAndDeleteASetlist()
{
    m_app = std::make_unique<AppFixture>();
    m_app->library.addSong({QStringLiteral("Alpha"), songText("Alpha", 60), QStringLiteral("Ann")})
        .addSong({QStringLiteral("Bravo"), songText("Bravo", 60)})
        .addSong({QStringLiteral("Charlie"), songText("Charlie", 60)});
    QVERIFY(m_app->startOnManualClock());
    QTRY_COMPARE(title(), QStringLiteral("All Songs"));
    PopupHost& popups = m_app->app().popups();
    const QString file = m_app->platform.homeDirectory() + QStringLiteral("/Setlists/Friday.txt");

    // "New Setlist" in the drawer asks for the name; a name with "/" is refused, and says why.
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("menuButton"))));
    QVERIFY(clickNamed(QStringLiteral("New Setlist")));
    QTRY_VERIFY(popups.isDialogOpen() && popups.dialogTitle() == QStringLiteral("New Setlist"));
    QQuickItem* field = m_app->item(QStringLiteral("dialogField"));
    QVERIFY(field);
    QCOMPARE(AppFixture::accessibleName(field), QStringLiteral("Setlist name"));
    QTRY_VERIFY(field->hasActiveFocus());
    typeKeys(QStringLiteral("Fri/Sat"));
    QTest::keyClick(&m_app->window(), Qt::Key_Return);
    QTRY_COMPARE(m_app->text(QStringLiteral("dialogError")),
                 QStringLiteral("A setlist name cannot contain \"/\" or \"\\\""));
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(&m_app->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&m_app->window(), Qt::Key_Backspace);
    typeKeys(QStringLiteral("Friday"));
    QTest::keyClick(&m_app->window(), Qt::Key_Return);

    // The editor: two songs found by typing, a section, Alpha moved to the top.
    QTRY_COMPARE(title(), QStringLiteral("Edit Setlist - Friday"));
    QTRY_VERIFY(m_app->item(QStringLiteral("addSongField"))->hasActiveFocus());
    QCOMPARE(AppFixture::accessibleName(m_app->item(QStringLiteral("addSongField"))), QStringLiteral("Add a song"));
    typeKeys(QStringLiteral("bra"));
    QVERIFY(clickNamed(QStringLiteral("Add Bravo")));
    QTRY_COMPARE(m_app->text(QStringLiteral("addSongField")), QString());
    typeKeys(QStringLiteral("ann")); // by artist
    QVERIFY(clickNamed(QStringLiteral("Add Alpha")));
    QVERIFY(clickNamed(QStringLiteral("Add Section")));
    QTRY_VERIFY(popups.isDialogOpen() && popups.dialogTitle() == QStringLiteral("Add Section"));
    QTRY_VERIFY(m_app->item(QStringLiteral("dialogField"))->hasActiveFocus());
    typeKeys(QStringLiteral("Encore"));
    QTest::keyClick(&m_app->window(), Qt::Key_Return);
    QTRY_COMPARE(entryTitles(), (QStringList{"Bravo", "Alpha", "Encore"}));
    QVERIFY(clickNamed(QStringLiteral("Move up Alpha")));
    QTRY_COMPARE(entryTitles(), (QStringList{"Alpha", "Bravo", "Encore"}));
    for (const char* name : {"Move up Alpha", "Move down Alpha", "Remove Alpha", "Move down Encore", "Save"})
        QVERIFY2(m_app->itemNamed(QString::fromLatin1(name)), name);
    QVERIFY(!QFile::exists(file));

    // Back with unsaved changes asks; "Save" writes it and the home screen shows it.
    QVERIFY(clickNamed(QStringLiteral("Back")));
    QTRY_VERIFY(popups.isDialogOpen() && popups.dialogTitle() == QStringLiteral("Unsaved Changes"));
    QCOMPARE(AppFixture::accessibleName(m_app->item(QStringLiteral("secondButton"))), QStringLiteral("Save"));
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("secondButton"))));
    QTRY_COMPARE(m_app->screenDepth(), 1);
    QTRY_COMPARE(title(), QStringLiteral("Friday"));
    QCOMPARE(readFile(file), QByteArray("Alpha\nBravo\n--- Encore ---\n"));
    QTRY_COMPARE(visibleNames(QStringLiteral("listRow")), (QStringList{"Alpha, Ann", "Bravo", "Encore", ""}));
    for (const char* name : {"Edit Setlist", "Delete Setlist", "Copy to Song Files"}) {
        QQuickItem* button = m_app->itemNamed(QString::fromLatin1(name));
        QVERIFY2(button && button->isVisible(), name);
    }
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("menuButton"))));
    QTRY_COMPARE(m_app->accessibleNames(QStringLiteral("userSetlistEntry")), QStringList{"Friday"});
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("userSetlistEntry"))));

    // It plays like any setlist: the first row opens Alpha with Bravo next.
    QQuickItem* first = nullptr;
    for (QQuickItem* row : m_app->items(QStringLiteral("listRow"))) {
        if (row->isVisible() && row->property("index").toInt() == 0)
            first = row;
    }
    QVERIFY(AppFixture::click(first));
    QTRY_VERIFY(m_app->text(QStringLiteral("titleText")).startsWith(QStringLiteral("Alpha")));
    QVERIFY(m_app->text(QStringLiteral("nextText")).contains(QStringLiteral("Bravo")));
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("backButton"))));
    QTRY_COMPARE(m_app->screenDepth(), 1);
    QTRY_COMPARE(title(), QStringLiteral("Friday"));

    // Deleted from the title bar, after a confirmation.
    QVERIFY(clickNamed(QStringLiteral("Delete Setlist")));
    QTRY_VERIFY(popups.isDialogOpen() && popups.dialogTitle() == QStringLiteral("Delete Setlist"));
    QCOMPARE(AppFixture::accessibleName(m_app->item(QStringLiteral("secondButton"))), QStringLiteral("OK"));
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("secondButton"))));
    QTRY_COMPARE(title(), QStringLiteral("All Songs"));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!m_app->itemNamed(QStringLiteral("Delete Setlist")) ||
            !m_app->itemNamed(QStringLiteral("Delete Setlist"))->isVisible());
    QCOMPARE(m_app->accessibleNames(QStringLiteral("userSetlistEntry")), QStringList());
}

TAVRINE_TEST_MAIN(TestSetlistEditor)
#include "tst_setlist_editor.moc"
