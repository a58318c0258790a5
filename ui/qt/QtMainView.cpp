/*
 * Connects the main form's widgets to the TMainDlg controller and carries out the view calls the
 * controller makes back. Attach stores the controller and routes signals through Forward, which
 * runs each handler inside the controller's Guard; before Attach, Forward does nothing.
 * Double-clicks and drag and drop on the file list arrive through an event filter on its viewport.
 * The first activation or the first show starts the controller's start-up sequence. Setters that
 * copy the controller's state into widgets block the widgets' signals, and the desktop object
 * supplies message boxes, file dialogs and the opening of addresses.
 */
#include "ui/qt/QtMainView.h"

#include "AppInfo.h"
#include "ui/OpenDialogStart.h"
#include "ui/U_MainDlg.h"
#include "ui/U_TaskBarProgressUnit.h"
#include "ui/qt/LauncherTaskbarPort.h"
#include "ui/qt/QtCertificatePicker.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {
// Both conversions use the local 8-bit encoding of the controller's std::string texts.
QString FromText(const std::string& Text) {
    return QString::fromLocal8Bit(Text);
}

std::string ToText(const QString& Text) {
    return Text.toLocal8Bit().toStdString();
}

// The local paths a drag carries; empty when it carries anything else, such
// as a link to a web page.
std::vector<std::string> LocalPaths(const QMimeData* Data) {
    std::vector<std::string> Paths;
    if (!Data || !Data->hasUrls())
        return Paths;
    for (const QUrl& Url : Data->urls()) {
        // One URL that is not a local file rejects the whole drag, so a mixed drag adds nothing.
        if (!Url.isLocalFile())
            return {};
        Paths.push_back(ToText(Url.toLocalFile()));
    }
    return Paths;
}

// The list takes a copy of the names only. Accepting a move would tell a file
// manager that the files went here, and it would delete them.
bool TakeAsCopyOrLink(QDropEvent& Event) {
    // Copy is preferred when both copy and link are offered.
    for (const Qt::DropAction Action : {Qt::CopyAction, Qt::LinkAction})
        if (Event.possibleActions() & Action) {
            Event.setDropAction(Action);
            Event.accept();
            return true;
        }
    Event.ignore();
    return false;
}
} // namespace

TQtMainView::TQtMainView(IQtDesktop& Desktop) : Desktop(Desktop) {
    // The filter sits on the viewport, where the list's mouse and drag events arrive; the table
    // and its viewport must both accept drops.
    lst->viewport()->installEventFilter(this);
    lst->setAcceptDrops(true);
    lst->viewport()->setAcceptDrops(true);
    // The log starts with one line break, so the first appended text lands on the second line.
    Memo1->setPlainText(QStringLiteral("\n"));
}

TQtMainView::~TQtMainView() {
    lst->viewport()->removeEventFilter(this);
}

void TQtMainView::Forward(void (TMainDlg::*Handler)()) {
    // Each handler runs inside Guard; the lambda captures the controller pointer and the member
    // pointer by value.
    if (Controller)
        Controller->Guard([Dlg = Controller, Handler] { std::invoke(Handler, *Dlg); });
}

template <class TSignal, class TSender>
void TQtMainView::ForwardSignal(TSender* Sender, TSignal Signal, void (TMainDlg::*Handler)()) {
    // The signal's arguments are dropped, since every forwarded handler takes none.
    connect(Sender, Signal, this, [this, Handler] { Forward(Handler); });
}

void TQtMainView::Attach(TMainDlg& Dlg) {
    Controller = &Dlg;
    // Errors that UiDispatcher reports go to the controller's HandleException.
    UiDispatcher.OnError = [&Dlg](const std::exception& Error) { Dlg.HandleException(Error); };
    ForwardSignal(browsesign_btn, &QPushButton::clicked, &TMainDlg::browsesign_btnClick);
    ForwardSignal(browsecert_btn, &QAbstractButton::clicked, &TMainDlg::browsecert_btnClick);
    // The split button's face and its menu item "File…" run the same handler.
    ForwardSignal(browsecertfile_item, &QAction::triggered, &TMainDlg::browsecert_btnClick);
    ForwardSignal(browsecertstore_item, &QAction::triggered, &TMainDlg::browsecertstore_itemClick);
    ForwardSignal(downloadSDK_lbl, &TClickLabel::clicked, &TMainDlg::downloadSDK_lblClick);
    ForwardSignal(timestamp_chk, &QCheckBox::clicked, &TMainDlg::timestamp_chkClick);
    // editTextChanged fires on every keystroke in the timestamp field.
    ForwardSignal(timestamp_txt, &QComboBox::editTextChanged, &TMainDlg::timestamp_txtChange);
    ForwardSignal(timeDigest_cmb, &QComboBox::currentIndexChanged, &TMainDlg::timeDigest_cmbChange);
    ForwardSignal(certDigest_cmb, &QComboBox::currentIndexChanged, &TMainDlg::certDigest_cmbChange);
    ForwardSignal(password_txt, &QLineEdit::textChanged, &TMainDlg::password_txtChange);
    ForwardSignal(password_chk, &QCheckBox::clicked, &TMainDlg::password_chkClick);
    ForwardSignal(add_btn, &QPushButton::clicked, &TMainDlg::add_btnClick);
    ForwardSignal(remove_btn, &QPushButton::clicked, &TMainDlg::remove_btnClick);
    ForwardSignal(ignore_btn, &QPushButton::clicked, &TMainDlg::ignore_btnClick);
    ForwardSignal(sign_btn, &QPushButton::clicked, &TMainDlg::sign_btnClick);
    ForwardSignal(Clearlog_btn, &QPushButton::clicked, &TMainDlg::Clearlog_btnClick);
    ForwardSignal(Quit1, &QAction::triggered, &TMainDlg::Quit1Click);
    SignFailedAgain = new QAction(QStringLiteral("Sign &failed files again"), File1);
    File1->insertAction(Quit1, SignFailedAgain);
    ForwardSignal(SignFailedAgain, &QAction::triggered, &TMainDlg::SignFailedAgain1Click);
    auto* AtOnceGroup = new QActionGroup(File1);
    for (const int Count : {1, 2, 4, 8}) {
        QAction* Choice =
            new QAction(QStringLiteral("Sign up to %1 files at once").arg(Count), AtOnceGroup);
        Choice->setCheckable(true);
        Choice->setData(Count);
        // Each choice is inserted before SignFailedAgain, so the choices appear in the order 1, 2,
        // 4, 8; the action group lets only one be checked, and the data holds the count that
        // SetFilesAtOnce compares.
        File1->insertAction(SignFailedAgain, Choice);
        connect(Choice, &QAction::triggered, this, [this, Count] {
            // Controller is already set, because this connection is made inside Attach.
            Controller->Guard([this, Count] { Controller->FilesAtOnceClick(Count); });
        });
    }
    File1->insertSeparator(SignFailedAgain);
    // The File menu now reads: the four choices, a separator, "Sign failed files again", a
    // separator, Quit.
    File1->insertSeparator(Quit1);
    AtOnce = AtOnceGroup;
    // Read when the menu opens: the store is ready only after start-up.
    connect(File1, &QMenu::aboutToShow, this,
            [this] { Controller->Guard([this] { SetFilesAtOnce(Controller->FilesAtOnce()); }); });
    // Escape anywhere in the window runs CancelKeyPress.
    auto* Escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    ForwardSignal(Escape, &QShortcut::activated, &TMainDlg::CancelKeyPress);
    ForwardSignal(OpenLog1, &QAction::triggered, &TMainDlg::OpenLog1Click);
    ForwardSignal(Checkforupdate1, &QAction::triggered, &TMainDlg::Checkforupdate1Click);
    ForwardSignal(About1, &QAction::triggered, &TMainDlg::About1Click);
    ForwardSignal(BugreportFeaturerequestKnownissues1, &QAction::triggered,
                  &TMainDlg::BugreportFeaturerequestKnownissues1Click);
    ForwardSignal(ChangeLog1, &QAction::triggered, &TMainDlg::ChangeLog1Click);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState State) {
                // Only the change to active counts; going inactive does nothing.
                if (State == Qt::ApplicationActive)
                    Activated();
            });
}

// The start-up sequence waits for the application's first activation; a
// desktop without a window manager never activates it, so the first show
// also counts (queued, after the window is on screen). The controller runs
// the sequence once, whichever comes first.
void TQtMainView::Activated() {
    // A window closed before its first activation came round starts nothing.
    if (isVisible())
        Forward(&TMainDlg::AppEvtActivate);
}

void TQtMainView::showEvent(QShowEvent* Event) {
    TQtMainForm::showEvent(Event);
    // The zero-delay timer runs after the window is shown, and it is tied to this view, so it is
    // dropped if the view goes away first.
    if (!ActivationPosted) {
        ActivationPosted = true;
        QTimer::singleShot(0, this, [this] { Activated(); });
    }
}

void TQtMainView::changeEvent(QEvent* Event) {
    TQtMainForm::changeEvent(Event);
    // ActivationChange fires on both gaining and losing activation; only gaining counts.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        Activated();
}

void TQtMainView::closeEvent(QCloseEvent* Event) {
    // FormClose decides whether to close, and false keeps the window open; without a controller
    // the window always closes.
    if (Controller && !Controller->FormClose()) {
        Event->ignore();
        return;
    }
    Event->accept();
}

bool TQtMainView::eventFilter(QObject* Watched, QEvent* Event) {
    // A double-click anywhere on the list signs its first selected row, as
    // the design's list reports it, not only one on a row.
    if (Watched == lst->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        Forward(&TMainDlg::lstDblClick);
        // Returning true keeps the table from handling the double-click itself.
        return true;
    }
    if (Watched == lst->viewport() && ListDragEvent(Event))
        return true;
    return TQtMainForm::eventFilter(Watched, Event);
}

bool TQtMainView::ListDragEvent(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag enter event is also a drag move event.
        auto* Drag = static_cast<QDragMoveEvent*>(Event);
        // Each move event is answered again, so the cursor keeps showing whether a drop would be
        // taken; while a batch runs, drops are refused.
        if (Controller && !Controller->BatchRunning() && !LocalPaths(Drag->mimeData()).empty())
            TakeAsCopyOrLink(*Drag);
        else
            Drag->ignore();
        // Every drag event is consumed, so the table's own drag handling never runs.
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* Drop = static_cast<QDropEvent*>(Event);
        const std::vector<std::string> Paths = LocalPaths(Drop->mimeData());
        if (!Controller || Controller->BatchRunning() || Paths.empty()) {
            Drop->ignore();
            return true;
        }
        // When only a move is offered, the drop is ignored and the list stays unchanged.
        if (!TakeAsCopyOrLink(*Drop))
            return true;
        // lstDropFiles receives the local paths in the order the drag carries them.
        Controller->Guard([this, &Paths] { Controller->lstDropFiles(Paths); });
        return true;
    }
    default:
        return false;
    }
}

int TQtMainView::ShowMessageBox(const std::string& Text, const std::string& Caption,
                                std::uint32_t Style) {
    return Desktop.Ask(this, MessageForStyle(Text, Caption, Style));
}

void TQtMainView::SetCaption(const std::string& Caption) {
    setWindowTitle(FromText(Caption));
}

// The timestamp field is an editable combo box, so its line edit serves as the field; a value
// outside the enum falls back to signtool_txt.
QLineEdit* TQtMainView::LineEditOf(TMainField Field) const {
    switch (Field) {
    case TMainField::signtool_txt:
        return signtool_txt;
    case TMainField::certifpath_txt:
        return certifpath_txt;
    case TMainField::password_txt:
        return password_txt;
    case TMainField::timestamp_txt:
        return timestamp_txt->lineEdit();
    }
    return signtool_txt;
}

std::string TQtMainView::FieldText(TMainField Field) const {
    return ToText(LineEditOf(Field)->text());
}

void TQtMainView::SetFieldText(TMainField Field, const std::string& Text) {
    if (Field == TMainField::timestamp_txt) {
        // The combo itself is blocked, not just its line edit, so editTextChanged does not come
        // back to timestamp_txtChange.
        const QSignalBlocker Blocker(timestamp_txt);
        timestamp_txt->setEditText(FromText(Text));
        return;
    }
    QLineEdit* Edit = LineEditOf(Field);
    // The block keeps the controller's own write from coming back as textChanged, for example to
    // password_txtChange.
    const QSignalBlocker Blocker(Edit);
    Edit->setText(FromText(Text));
}

void TQtMainView::SetFieldEnabled(TMainField Field, bool Enabled) {
    // Disabling the combo also disables its drop-down list, not only the text.
    if (Field == TMainField::timestamp_txt)
        timestamp_txt->setEnabled(Enabled);
    else
        LineEditOf(Field)->setEnabled(Enabled);
}

bool TQtMainView::Checked(TMainCheck Box) const {
    return (Box == TMainCheck::timestamp_chk ? timestamp_chk : password_chk)->isChecked();
}

void TQtMainView::SetChecked(TMainCheck Box, bool Checked) {
    QCheckBox* Check = Box == TMainCheck::timestamp_chk ? timestamp_chk : password_chk;
    const QSignalBlocker Blocker(Check);
    Check->setChecked(Checked);
}

int TQtMainView::DigestIndex(TMainDigestList List) const {
    return (List == TMainDigestList::timeDigest_cmb ? timeDigest_cmb : certDigest_cmb)
        ->currentIndex();
}

void TQtMainView::SetDigestIndex(TMainDigestList List, int Index) {
    QComboBox* Combo = List == TMainDigestList::timeDigest_cmb ? timeDigest_cmb : certDigest_cmb;
    const QSignalBlocker Blocker(Combo);
    // An index out of range selects nothing (-1); for example, 2 on these two-entry lists.
    Combo->setCurrentIndex(Index >= 0 && Index < Combo->count() ? Index : -1);
}

void TQtMainView::SetDownloadLinkVisible(bool Visible) {
    downloadSDK_lbl->setVisible(Visible);
}

int TQtMainView::RowCount() const {
    return lst->rowCount();
}

void TQtMainView::AddRow(const std::string& Caption, TSignStatus Status) {
    const int Row = lst->rowCount();
    lst->insertRow(Row);
    auto* Item = new QTableWidgetItem(FromText(Caption));
    // The tooltip shows the whole caption that left-eliding cuts.
    Item->setToolTip(Item->text());
    lst->setItem(Row, 0, Item);
    // The status is set after setItem, because SetRowStatus needs the item to be in place.
    SetRowStatus(Row, Status);
}

void TQtMainView::DeleteRow(int Index) {
    lst->removeRow(Index);
}

void TQtMainView::DeleteAllRows() {
    lst->setRowCount(0);
}

std::string TQtMainView::RowCaption(int Index) const {
    const QTableWidgetItem* Item = lst->item(Index, 0);
    return Item ? ToText(Item->text()) : std::string();
}

bool TQtMainView::RowSelected(int Index) const {
    // Selection works by whole rows, so a row counts as selected as a whole.
    return lst->selectionModel()->isRowSelected(Index, QModelIndex());
}

void TQtMainView::SetRowStatus(int Index, TSignStatus Status) {
    QTableWidgetItem* Item = lst->item(Index, 0);
    if (!Item)
        return;
    // A status outside ssPending to ssFailed is still stored in UserRole but shows the ssPending
    // picture, so the array index stays in range.
    const int Picture = Status >= ssPending && Status <= ssFailed ? Status : ssPending;
    Item->setData(Qt::UserRole, static_cast<int>(Status));
    Item->setIcon(status_imglst[static_cast<size_t>(Picture)]);
}

TSignStatus TQtMainView::RowStatus(int Index) const {
    const QTableWidgetItem* Item = lst->item(Index, 0);
    // A missing row reads as ssPending.
    return Item ? static_cast<TSignStatus>(Item->data(Qt::UserRole).toInt()) : ssPending;
}

void TQtMainView::ScrollRowIntoView(int Index) {
    if (QTableWidgetItem* Item = lst->item(Index, 0))
        lst->scrollToItem(Item, QAbstractItemView::EnsureVisible);
}

// The batch keeps the thread busy, so these paint at once instead of waiting
// for the event loop; input stays queued until the batch ends.
void TQtMainView::RedrawList() {
    lst->viewport()->repaint();
}

void TQtMainView::AddLogText(const std::string& Text) {
    QString Lines = FromText(Text);
    Lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF becomes one line break, and a lone CR becomes one too.
    Lines.replace(u'\r', u'\n');
    QTextCursor End(Memo1->document());
    // Inserting through a separate cursor at the document's end appends without moving the user's
    // selection; moving the view's cursor afterwards scrolls the new line into view.
    End.movePosition(QTextCursor::End);
    End.insertText(Lines + u'\n');
    Memo1->moveCursor(QTextCursor::End);
    // The log is repainted only when the window is visible.
    if (isVisible())
        Memo1->viewport()->repaint();
}

void TQtMainView::ClearLog() {
    Memo1->clear();
}

void TQtMainView::RedrawLog() {
    Memo1->viewport()->repaint();
}

void TQtMainView::SetProgressBarMax(int Max) {
    // Qt draws a busy indicator for the range 0 to 0 (a batch of one file);
    // the Windows bar draws an empty one, and so does a range of 0 to 1.
    pb->setRange(0, std::max(Max, 1));
}

void TQtMainView::SetProgressBarPosition(int Position) {
    pb->setValue(Position);
    if (isVisible())
        pb->repaint();
}

void TQtMainView::SetCheckForUpdateEnabled(bool Enabled) {
    Checkforupdate1->setEnabled(Enabled);
}

QString TQtMainView::OpenDialogStart(const std::string& Filter) const {
    // The one shared dialog remembers the last choice, but offers it only
    // where the filter shows it: a certificate is never the Add default.
    return FromText(OpenDialogStartName(ToText(LastFileName), Filter));
}

std::optional<std::string> TQtMainView::ExecuteOpenDialog(const std::string& Filter) {
    QString FileName = OpenDialogStart(Filter);
    if (!Desktop.OpenFile(this, QtFileFilter(Filter), FileName))
        return std::nullopt;
    // The file is remembered only after a choice, so a cancel keeps the previous one.
    LastFileName = FileName;
    return ToText(FileName);
}

std::vector<std::string> TQtMainView::ExecuteOpenDialogFiles(const std::string& Filter) {
    QString FileName = OpenDialogStart(Filter);
    const QStringList Chosen = Desktop.OpenFiles(this, QtFileFilter(Filter), FileName);
    std::vector<std::string> Paths;
    for (const QString& Path : Chosen)
        Paths.push_back(ToText(Path));
    if (!Paths.empty())
        LastFileName = FileName;
    return Paths;
}

std::optional<std::string>
TQtMainView::ChooseStoreCertificate(const std::vector<TStoreCertificate>& Certificates) {
    TQtCertificatePicker Picker(Certificates, this);
    // Cancelling or closing the picker gives nothing; when accepted, Chosen gives the thumbprint
    // of the chosen row.
    if (Picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return Picker.Chosen();
}

void TQtMainView::ShowMessage(const std::string& Text) {
    // A plain OK box with the program's title as its caption.
    ShowMessageBox(Text, AppInfo::Title, MB_OK_Flag);
}

void TQtMainView::OpenAddress(const std::string& Address) {
    Desktop.OpenAddress(FromText(Address));
}

void TQtMainView::OpenAddressEx(const std::string& Address) {
    Desktop.OpenAddress(FromText(Address));
}

void TQtMainView::ShowAbout() {
    // When OnShowAbout is not set, About does nothing.
    if (OnShowAbout)
        OnShowAbout();
}

void TQtMainView::CloseWindow() {
    // close() goes through closeEvent, so the controller's FormClose can still keep the window
    // open.
    close();
}

IUiDispatcher& TQtMainView::Dispatcher() {
    return UiDispatcher;
}

std::unique_ptr<ITaskbarPort> TQtMainView::CreateTaskbarPort() {
    return CreateLauncherTaskbarPort();
}

void TQtMainView::SetBatchRunning(bool Running) {
    // The window keeps repainting and moving; only what would change the
    // batch or its settings is disabled.
    for (QWidget* Control : std::initializer_list<QWidget*>{
             SignToolGroup, TimestampGroup, CertificateGroup, add_btn, remove_btn, ignore_btn})
        Control->setEnabled(!Running);
    // The at-once choices and "Sign failed files again" follow the same switch; sign_btn stays
    // enabled and reads "Stop", so the batch can be stopped.
    for (QAction* Choice : AtOnce->actions())
        Choice->setEnabled(!Running);
    SignFailedAgain->setEnabled(!Running);
    sign_btn->setText(Running ? QStringLiteral("Stop") : QStringLiteral("Sign"));
}

void TQtMainView::SetFilesAtOnce(int Count) {
    for (QAction* Choice : AtOnce->actions())
        Choice->setChecked(Choice->data().toInt() == Count);
}
