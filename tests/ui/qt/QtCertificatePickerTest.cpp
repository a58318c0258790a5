// The certificate group's "Browse" split button and the store's picker, as
// widgets: what they show and what the keyboard and the mouse choose.
#include "ui/qt/QtCertificatePicker.h"
#include "ui/qt/QtMainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Sets CodeSigning and leaves the other flags at the type's defaults. The thumbprint repeats Digit
// forty times, so one character tells the certificates apart: 'A' gives the forty A's the tests
// compare with.
TStoreCertificate Certificate(const char* Subject, char Digit) {
    TStoreCertificate C;
    C.Subject = Subject;
    C.Issuer = "CN=Test CA";
    C.ValidUntil = "2036-12-10";
    C.Thumbprint = std::string(40, Digit);
    C.CodeSigning = true;
    return C;
}

// The store as the list shows it: two that can sign and one of each reason
// that keeps a certificate from signing, first in the list.
std::vector<TStoreCertificate> Store() {
    // Indexes matter. Rows 1 and 4 can sign. Row 0 is expired, row 2 is not yet valid, row 3 is
    // not for code signing, and row 5 has two reasons. The empty-store test erases 4 and 1 by
    // index.
    std::vector<TStoreCertificate> List{
        Certificate("CN=Old", '1'),  Certificate("CN=Signer", 'A'), Certificate("CN=Early", '2'),
        Certificate("CN=Mail", '3'), Certificate("CN=Second", 'B'), Certificate("CN=Worst", '4')};
    List[0].Expired = true;
    List[2].NotYetValid = true;
    List[3].CodeSigning = false;
    List[5].Expired = true;
    List[5].CodeSigning = false;
    return List;
}

// A press and release, then the second press as the system reports it.
void DoubleClick(QTreeWidget& List, int Row) {
    // Items are hit-tested in viewport coordinates, so the row's centre is taken from
    // visualItemRect and both clicks go to the viewport.
    const QPoint Centre = List.visualItemRect(List.topLevelItem(Row)).center();
    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, Centre);
    QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, Centre);
}

// Runs Act on the picker once it runs modally, and returns what it chose.
std::optional<std::string> RunPicker(const std::function<void(TQtCertificatePicker&)>& Act) {
    // No parent, so it is a top-level dialog.
    TQtCertificatePicker Picker(Store(), nullptr);
    // Queued with a zero timer, so Act runs inside exec's event loop once the dialog is modal. Run
    // before exec, it would act on a dialog that exec would then block on.
    QTimer::singleShot(0, &Picker, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Picker));
        Act(Picker);
        // A step that did not close it fails the test instead of hanging it.
        if (Picker.isVisible())
            QTimer::singleShot(0, &Picker, [&] { Picker.done(-1); });
    });
    // exec returns the code passed to done(), so -1 can only come from the fallback close above.
    // Chosen() is read once the loop has ended.
    const int Result = Picker.exec();
    EXPECT_NE(Result, -1) << "the picker stayed open";
    return Picker.Chosen();
}

TEST(QtCertificatePicker, ShowsEveryCertificateAndMarksThoseThatCannotSign) {
    TQtCertificatePicker Picker(Store(), nullptr);
    EXPECT_EQ(Picker.windowTitle(), "Certificate store");
    QTreeWidget& List = *Picker.List;
    // Six rows in store order: rows that cannot sign stay listed and are not moved.
    ASSERT_EQ(List.topLevelItemCount(), 6);
    struct {
        const char* Subject;
        bool Choosable;
    } const Rows[] = {{"CN=Old (expired)", false},
                      {"CN=Signer", true},
                      {"CN=Early (not yet valid)", false},
                      {"CN=Mail (not for code signing)", false},
                      {"CN=Second", true},
                      {"CN=Worst (expired, not for code signing)", false}};
    for (int Row = 0; Row < 6; ++Row) {
        const QTreeWidgetItem* Item = List.topLevelItem(Row);
        EXPECT_EQ(Item->text(0), Rows[Row].Subject);
        EXPECT_EQ(Item->text(1), "CN=Test CA");
        EXPECT_EQ(Item->text(2), "2036-12-10");
        // Rows that cannot sign are neither enabled nor selectable, so neither keys nor clicks can
        // make them current.
        EXPECT_EQ(Item->flags().testFlag(Qt::ItemIsEnabled), Rows[Row].Choosable) << Row;
        EXPECT_EQ(Item->flags().testFlag(Qt::ItemIsSelectable), Rows[Row].Choosable) << Row;
        if (!Rows[Row].Choosable) {
            // Only the prefix is checked; the reason after it is not compared.
            EXPECT_TRUE(Item->toolTip(0).startsWith("Cannot sign code: ")) << Row;
        }
    }
    // Column 3 holds the whole thumbprint, unshortened.
    EXPECT_EQ(List.topLevelItem(1)->text(3).toStdString(), std::string(40, 'A'));
    // The first that can sign is ready for Enter.
    EXPECT_EQ(List.currentItem(), List.topLevelItem(1));
    // OK is enabled because a choosable row is current.
    EXPECT_TRUE(Picker.Buttons->button(QDialogButtonBox::Ok)->isEnabled());

    // Cleared first, so text left over from an earlier copy cannot pass the checks.
    QApplication::clipboard()->clear();
    // Ctrl+C copies every row, greyed ones included, as tab-separated text under a header line.
    QTest::keyClick(&List, Qt::Key_C, Qt::ControlModifier);
    const QString Copied = QApplication::clipboard()->text();
    EXPECT_TRUE(Copied.startsWith("Subject\tIssuer\tValid until\tThumbprint\nCN=Old (expired)\t"))
        << Copied.toStdString();
    EXPECT_TRUE(Copied.contains("CN=Signer\tCN=Test CA\t2036-12-10\t" +
                                QString::fromStdString(std::string(40, 'A')) + "\n"));
    // Seven newlines: one header plus six rows, each row ending in a newline, the last one too.
    EXPECT_EQ(Copied.count(u'\n'), 7);
}

TEST(QtCertificatePicker, ChoosesOnlyACertificateThatCanSign) {
    const std::string Signer(40, 'A'), Second(40, 'B');
    struct {
        const char* Name;
        std::function<void(TQtCertificatePicker&)> Act;
        std::optional<std::string> Chosen;
    } const Cases[] = {
        {"Enter", [](auto& P) { QTest::keyClick(P.List, Qt::Key_Return); }, Signer},
        {"arrow down skips the greyed rows, then Enter",
         [](auto& P) {
             // From row 1, Down skips rows 2 and 3, which cannot be selected, and lands on row 4,
             // "Second".
             QTest::keyClick(P.List, Qt::Key_Down);
             // A keypad Enter comes with KeypadModifier, as the system sends it.
             QTest::keyClick(P.List, Qt::Key_Enter, Qt::KeypadModifier);
         },
         Second},
        {"double-click", [](auto& P) { DoubleClick(*P.List, 4); }, Second},
        {"OK", [](auto& P) { P.Buttons->button(QDialogButtonBox::Ok)->click(); }, Signer},
        {"Esc", [](auto& P) { QTest::keyClick(P.List, Qt::Key_Escape); }, std::nullopt},
        {"Cancel", [](auto& P) { P.Buttons->button(QDialogButtonBox::Cancel)->click(); },
         std::nullopt},
        {"a double-click on an expired one, then Esc",
         [](auto& P) {
             // Row 0 is expired: the double-click neither closes the picker nor moves the current
             // row off row 1.
             DoubleClick(*P.List, 0);
             EXPECT_TRUE(P.isVisible());
             EXPECT_EQ(P.List->currentItem(), P.List->topLevelItem(1));
             QTest::keyClick(P.List, Qt::Key_Escape);
         },
         std::nullopt},
    };
    // Each case gets a fresh picker from RunPicker, so no case sees another's state.
    for (const auto& Case : Cases)
        EXPECT_EQ(RunPicker(Case.Act), Case.Chosen) << Case.Name;
}

TEST(QtCertificatePicker, WithNothingThatCanSignOkStaysGreyed) {
    std::vector<TStoreCertificate> List = Store();
    // Index 4 goes first so that index 1 still names "Signer". Erasing 1 first would move "Second"
    // to index 3. Four rows are left, none of which can sign.
    List.erase(List.begin() + 4);
    List.erase(List.begin() + 1);
    TQtCertificatePicker Picker(List, nullptr);
    // With nothing choosable, no row is current and OK stays disabled.
    EXPECT_EQ(Picker.List->currentItem(), nullptr);
    EXPECT_FALSE(Picker.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

TEST(QtMainForm, TheCertificatesBrowseIsASplitButtonWithFileAndStore) {
    TQtMainForm Form;
    EXPECT_EQ(Form.browsecert_btn->objectName(), "browsecert_btn");
    EXPECT_EQ(Form.browsecert_btn->text(), "Browse");
    EXPECT_EQ(Form.browsecert_btn->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(Form.browsecert_btn->focusPolicy(), Qt::StrongFocus);
    ASSERT_EQ(Form.browsecert_btn->menu(), Form.browsecert_mnu);
    ASSERT_EQ(Form.browsecert_mnu->actions().size(), 2);
    EXPECT_EQ(Form.browsecert_mnu->actions()[0], Form.browsecertfile_item);
    // The text ends in the single ellipsis character U+2026, not three dots.
    EXPECT_EQ(Form.browsecertfile_item->text(), QStringLiteral("File\u2026"));
    EXPECT_EQ(Form.browsecert_mnu->actions()[1], Form.browsecertstore_item);
    EXPECT_EQ(Form.browsecertstore_item->text(), QStringLiteral("Certificate store\u2026"));

    // Enter and Space press the face; Alt+Down, F4, Shift+F10 and a right
    // click open the menu.
    int Clicks = 0;
    // Counts presses of the button's face only; opening the menu must not add to it.
    QObject::connect(Form.browsecert_btn, &QToolButton::clicked, [&] { ++Clicks; });
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.browsecert_btn->setFocus();
    QTest::keyClick(Form.browsecert_btn, Qt::Key_Return);
    QTest::keyClick(Form.browsecert_btn, Qt::Key_Space);
    // Return and Space each press the face once: two.
    EXPECT_EQ(Clicks, 2);
    // A menu opened by the button runs its own event loop, so Act returns only after the menu
    // closes. The check is therefore queued before Act. It runs inside that loop, waits for the
    // menu to show, then closes it so Act can return.
    const auto Opens = [&](const std::function<void()>& Act) {
        bool Opened = false;
        QTimer::singleShot(0, Form.browsecert_mnu, [&] {
            Opened = QTest::qWaitFor([&] { return Form.browsecert_mnu->isVisible(); });
            Form.browsecert_mnu->close();
        });
        Act();
        return Opened;
    };
    // Alt+Down, F4 and Shift+F10 each open the menu.
    for (const auto& [Key, Modifiers] : {std::pair{Qt::Key_Down, Qt::AltModifier},
                                         {Qt::Key_F4, Qt::NoModifier},
                                         {Qt::Key_F10, Qt::ShiftModifier}})
        EXPECT_TRUE(Opens([&] { QTest::keyClick(Form.browsecert_btn, Key, Modifiers); })) << Key;
    EXPECT_TRUE(Opens([&] {
        const QPoint At(10, 10);
        // The event a right click produces, sent straight to the button. The point is in button
        // coordinates and is mapped for the global position.
        QContextMenuEvent RightClick(QContextMenuEvent::Mouse, At,
                                     Form.browsecert_btn->mapToGlobal(At));
        QApplication::sendEvent(Form.browsecert_btn, &RightClick);
    }));
    // Still two: no way of opening the menu counted as a click.
    EXPECT_EQ(Clicks, 2);
}
} // namespace
