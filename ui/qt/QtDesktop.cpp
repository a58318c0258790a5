/*
 * Turns the program's Windows-style requests into Qt calls. MessageForStyle builds a TQtMessage
 * from a MessageBoxA style. Ask shows that message as an application-modal box, widened by
 * MakeCaptionFit and given a Ctrl+C shortcut, and AnswerCode maps the button pressed back to a
 * Windows answer code. QtFileFilter rewrites a Windows filter string into Qt's filter list for the
 * dialogs that OpenFile and OpenFiles show, and OpenAddress hands an address or local path to the
 * desktop. None of these functions keeps state between calls.
 */
#include "ui/qt/QtDesktop.h"

#include "ui/U_MsgDlg.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QShortcut>
#include <QSpacerItem>
#include <QStringList>
#include <QStyle>
#include <QUrl>

int AnswerCode(QMessageBox::StandardButton Pressed, QMessageBox::StandardButtons Offered) {
    switch (Pressed) {
    case QMessageBox::Ok:
        return IDOK_Answer;
    case QMessageBox::Cancel:
        return IDCANCEL_Answer;
    case QMessageBox::Yes:
        return IDYES_Answer;
    case QMessageBox::No:
        return IDNO_Answer;
    default:
        // Any other result falls through to the rules for a box closed without one of these four
        // buttons.
        break;
    }
    if (Offered & QMessageBox::Cancel)
        return IDCANCEL_Answer;
    // Offered equals Ok only for a lone OK; Ok with Cancel was caught above, and Yes with No
    // answers No.
    if (Offered == QMessageBox::Ok)
        return IDOK_Answer;
    return IDNO_Answer;
}

int TQtDesktop::Ask(QWidget* Owner, const TQtMessage& Message) {
    QMessageBox Box(Message.Icon, Message.Caption, Message.Text, Message.Buttons, Owner);
    Box.setWindowModality(Qt::ApplicationModal);
    // The text, icon and buttons are already set by the constructor, as MakeCaptionFit requires.
    MakeCaptionFit(Box);
    AddCopyShortcut(Box);
    // For a box of standard buttons, exec returns the StandardButton value of the one pressed,
    // hence the cast below.
    const int Result = Box.exec();
    return AnswerCode(static_cast<QMessageBox::StandardButton>(Result), Message.Buttons);
}

int CaptionFitWidth(const QMessageBox& Box) {
    QFont Face = Box.font();
    Face.setBold(true);
    // Window managers centre the caption on a bar that holds an icon and up
    // to three buttons, each about as wide as the bar is high: room for
    // three of them on either side.
    const int Control = Box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &Box);
    // Example: a caption 120 pixels wide in bold with a 20-pixel title bar gives 120 + 6 * 20 =
    // 240 pixels.
    return QFontMetrics(Face).horizontalAdvance(Box.windowTitle()) + 6 * Control;
}

void MakeCaptionFit(QMessageBox& Box) {
    // The box sizes itself from its layout, so the room is a spacer across
    // the layout's width; the layout owns it.
    auto* Grid = qobject_cast<QGridLayout*>(Box.layout());
    // A box whose layout is not a grid keeps its own width.
    if (!Grid)
        return;
    // The spacer goes into a new row below every existing item and spans all columns, so it widens
    // the grid without moving anything; its height of 0 adds no visible space.
    Grid->addItem(
        new QSpacerItem(CaptionFitWidth(Box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        Grid->rowCount(), 0, 1, Grid->columnCount());
}

QString CopiedBoxText(const QMessageBox& Box) {
    const QString Line = QStringLiteral("---------------------------\n");
    QString Buttons;
    for (const QAbstractButton* Button : Box.buttons())
        Buttons += Button->text().remove(u'&') + QStringLiteral("   ");
    // Example: caption "Q", text "Sure?" and buttons Yes and No give a dash line, "Q", a dash
    // line, "Sure?", a dash line, "Yes   No   " and a last dash line.
    return Line + Box.windowTitle() + u'\n' + Line + Box.text() + u'\n' + Line + Buttons + u'\n' +
           Line;
}

void AddCopyShortcut(QMessageBox& Box) {
    // The shortcut is a child of the box and is destroyed with it, so the lambda's reference to
    // Box never outlives the box.
    auto* Copy = new QShortcut(QKeySequence::Copy, &Box);
    QObject::connect(Copy, &QShortcut::activated, &Box,
                     [&Box] { QGuiApplication::clipboard()->setText(CopiedBoxText(Box)); });
}

bool TQtDesktop::OpenFile(QWidget* Owner, const QString& Filter, QString& FileName) {
    const QString Chosen = QFileDialog::getOpenFileName(Owner, QString(), FileName, Filter);
    // An empty result means the user cancelled, and FileName keeps its starting value.
    if (Chosen.isEmpty())
        return false;
    FileName = Chosen;
    return true;
}

QStringList TQtDesktop::OpenFiles(QWidget* Owner, const QString& Filter, QString& FileName) {
    const QStringList Chosen = QFileDialog::getOpenFileNames(Owner, QString(), FileName, Filter);
    // FileName changes only when something was chosen, so a cancel leaves the starting file for
    // the next dialog.
    if (!Chosen.isEmpty())
        FileName = Chosen.front();
    return Chosen;
}

void TQtDesktop::OpenAddress(const QString& Address) {
    // Tolerant parsing keeps escapes such as %28 of the documentation address.
    const QUrl Url = Address.contains(QStringLiteral(":")) ? QUrl(Address, QUrl::TolerantMode)
                                                           : QUrl::fromLocalFile(Address);
    QDesktopServices::openUrl(Url);
}

TQtMessage MessageForStyle(const std::string& Text, const std::string& Caption,
                           std::uint32_t Style) {
    TQtMessage Message;
    Message.Caption = QString::fromLocal8Bit(Caption);
    // The message box shows line breaks; Windows' CR of a CR LF or LF CR pair
    // would show as a stray character.
    QString Shown = QString::fromLocal8Bit(Text);
    // CR LF is replaced before LF CR and before any lone CR; replacing lone CRs first would turn
    // each CR LF into two line breaks.
    Shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    Shown.replace(u'\r', u'\n');
    Message.Text = Shown;
    // The low four bits pick the buttons; any value not listed, such as MB_OK, gives a lone OK.
    switch (Style & 0x0F) {
    case MB_OKCANCEL_Flag:
        Message.Buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MB_YESNOCANCEL_Flag:
        Message.Buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MB_YESNO_Flag:
        Message.Buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    default:
        Message.Buttons = QMessageBox::Ok;
        break;
    }
    // An icon value that is not listed shows no icon.
    switch (Style & 0xF0) {
    case MB_ICONERROR_Flag:
        Message.Icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION_Flag:
        Message.Icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING_Flag:
        Message.Icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION_Flag:
        Message.Icon = QMessageBox::Information;
        break;
    default:
        Message.Icon = QMessageBox::NoIcon;
        break;
    }
    return Message;
}

namespace {
QStringList QtPatterns(const QString& WindowsPatterns) {
    QStringList Result;
    auto AddOnce = [&Result](const QString& Pattern) {
        // AddOnce keeps only the first of duplicates, so a pattern already in upper case, such as
        // "*.TXT", is offered once.
        if (!Pattern.isEmpty() && !Result.contains(Pattern))
            Result << Pattern;
    };
    // Skipping empty parts drops the empty piece after a trailing ";". Example: "*.exe;*.*" gives
    // "*.exe", "*.EXE", then "*"; "*.exe" has a wildcard, so it is not shortened.
    for (const QString& Pattern : WindowsPatterns.split(u';', Qt::SkipEmptyParts)) {
        if (Pattern == QStringLiteral("*.*")) {
            AddOnce(QStringLiteral("*"));
            continue;
        }
        AddOnce(Pattern);
        const bool Wildcard = Pattern.contains(u'*') || Pattern.contains(u'?');
        if (!Wildcard && Pattern.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
            AddOnce(Pattern.chopped(4));
        AddOnce(Pattern.toUpper());
    }
    return Result;
}
} // namespace

QString QtFileFilter(const std::string& WindowsFilter) {
    const QStringList Parts = QString::fromLocal8Bit(WindowsFilter).split(u'|');
    QStringList Filters;
    // Parts alternate between a description and its patterns; the I + 1 test drops a last unpaired
    // part, such as the empty one after a final "|".
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2)
        Filters << Parts[I] + QStringLiteral(" (") + QtPatterns(Parts[I + 1]).join(u' ') +
                       QStringLiteral(")");
    return Filters.join(QStringLiteral(";;"));
}
