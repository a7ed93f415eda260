/*
 * Main window of the operator console on Qt. Construction reads the service list and icons from
 * the plug-in library and builds a two-page stack: index 0 is the start page with one button per
 * service, index 1 the empty host page that a service window is embedded into. OpenDatabase starts
 * the new session before ending the old one, so a failure keeps the previous session. OpenService
 * asks the plug-in for a form, embeds it and watches its Qt widget's destruction. CloseService and
 * EndDatabase take things down, closeEvent runs them, and ShowState repaints what depends on
 * database_, main_ and form_ after each change.
 */
#include "GuiConsole.h"

#include "PluginWindow.h"

#include "R_CardsApi/R_CardsApi.h"
#include "qtui/Look.h"
#include "qtui/QtUserInterface.h"
#include "res/Ucomlanguages.h"
#include "rtl/Cp1251.h"
#include "rtl/Files.h"
#include "rtl/Module.h"
#include "vcl/Forms.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Picks the Russian or English text through CaseMessageTxt and converts it to a QString with
// qtui::Text.
QString Tr(const char* russian, const char* english) { return qtui::Text(CaseMessageTxt(russian, english)); }

// Errors go through the vcl message box with no owner and the console's caption, not through a Qt
// dialog.
void ShowError(const std::string& text) {
    vcl::MessageBox(nullptr, text, CaseMessageTxt("Консоль оператора", "Operator console"),
                    vcl::MB_OK | vcl::MB_ICONERROR);
}

// The form may already have freed itself. It is compared only by address with the forms the screen
// still lists and is never dereferenced, so a freed form gives false.
bool FormExists(const vcl::TCustomForm* form) {
    for (int i = 0; i < vcl::Screen()->FormCount(); ++i)
        if (vcl::Screen()->Forms(i) == form) return true;
    return false;
}

}  // namespace

// Services are loaded before BuildStartPage and BuildMenus, which make one button and one action
// per loaded service. The start page is added to the stack first and the service host second,
// which gives the page indexes that ShowState and OpenService use. ShowState runs last because it
// needs databaseLine_, servicesMenu_ and serviceButtons_.
TGuiConsole::TGuiConsole(qtui::TQtUserInterface& ui, std::string fileVersion)
    : ui_(ui), fileVersion_(std::move(fileVersion)) {
    setObjectName(QStringLiteral("GuiConsole"));
    LoadServices();
    pages_ = new QStackedWidget;
    BuildStartPage();
    serviceHost_ = new QWidget;
    serviceHost_->setObjectName(QStringLiteral("ServiceHost"));
    // The zero-margin layout lets an embedded service window fill the whole host page.
    auto* fill = new QVBoxLayout(serviceHost_);
    fill->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(serviceHost_);
    setCentralWidget(pages_);
    BuildMenus();
    ShowState();
    resize(980, 720);
}

TGuiConsole::~TGuiConsole() {
    // The service window's widget may still wait for its deletion among this window's
    // children: its going must not reach back into a console that is going itself.
    if (serviceWidget_) QObject::disconnect(serviceWidget_, nullptr, this, nullptr);
    EndDatabase();
}

void TGuiConsole::LoadServices() {
    const std::string path = rtl::HostExeFolder() + "R_Cards.dll";
    rtl::HMODULE lib = rtl::LoadLibrary(path);
    // Each entry point is looked up only when the library loaded. A null for either one leads to
    // the error box below.
    auto getList = lib ? reinterpret_cast<TGetServiceList>(rtl::GetProcAddress(lib, "GetServiceList")) : nullptr;
    auto getAttribute =
        lib ? reinterpret_cast<TGetServiceAttribute>(rtl::GetProcAddress(lib, "GetServiceAttribute")) : nullptr;
    if (!getList || !getAttribute) {
        // The cause names the missing exports when the library loaded, and the loader's own error
        // otherwise.
        ShowError(
            CaseMessageTxt("Не удалось загрузить библиотеку сервисов ", "Cannot load the service library ") + "\"" +
            path + "\": " +
            (lib ? std::string("it exports no GetServiceList and GetServiceAttribute") : rtl::LastLibraryError()));
        // services_ and icons_ stay empty, so the menu and the start page offer no service.
        return;
    }
    // The library stays loaded while the program runs: the texts and icons are its own.
    for (char** id = getList(); id && *id; ++id) {
        // The attributes are zero-initialised, so a field the library leaves unset stays null and
        // becomes an empty string through the text lambda.
        ServiceAttributes a{};
        getAttribute(&a, *id);
        auto text = [](const char* s) { return s ? rtl::Cp1251ToUtf8(s) : std::string(); };
        services_.push_back(TService{text(*id), text(a.Caption), text(a.Description)});
        // icons_ grows in step with services_, so index i of both describes the same service.
        icons_.push_back(qtui::IconOf(static_cast<vcl::HICON>(a.Icon)));
    }
}

void TGuiConsole::BuildMenus() {
    QMenu* console = menuBar()->addMenu(Tr("&Консоль", "&Console"));
    QAction* open =
        console->addAction(Tr("Открыть базу данных…", "Open a database…"), this, [this] { ChooseDatabase(); });
    open->setShortcut(QKeySequence::Open);
    console->addSeparator();
    QAction* quit = console->addAction(Tr("Выход", "Exit"), this, [this] { close(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    servicesMenu_ = menuBar()->addMenu(Tr("&Сервисы", "&Services"));
    for (std::size_t i = 0; i < services_.size(); ++i) {
        QAction* a = servicesMenu_->addAction(icons_[i], qtui::Text(services_[i].Caption));
        a->setStatusTip(qtui::Text(services_[i].Description));
        a->setObjectName(qtui::Text(services_[i].Id));
        const std::string id = services_[i].Id;
        // The id is copied into the lambda, so each action opens its own service after the loop
        // has moved on.
        QObject::connect(a, &QAction::triggered, this, [this, id] { OpenService(id); });
    }
}

void TGuiConsole::BuildStartPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("StartPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(Tr("Консоль оператора", "Operator console"));
    QFont big = title->font();
    // Qt gives a pixel size of -1 for a font set in points, and 22 pixels is used then. Otherwise
    // the size doubles, for example 13 px becomes 26 px.
    big.setPixelSize(big.pixelSize() > 0 ? big.pixelSize() * 2 : 22);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);
    databaseLine_ = new QLabel;
    databaseLine_->setObjectName(QStringLiteral("DatabaseLine"));
    databaseLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(databaseLine_);
    column->addSpacing(16);
    column->addWidget(new QLabel(Tr("Сервисы:", "Services:")));
    serviceButtons_ = new QVBoxLayout;
    for (std::size_t i = 0; i < services_.size(); ++i) {
        auto* b = new QToolButton;
        b->setObjectName(qtui::Text(services_[i].Id));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(icons_[i]);
        b->setIconSize(QSize(32, 32));
        b->setText(qtui::Text(services_[i].Caption) + QStringLiteral("\n") + qtui::Text(services_[i].Description));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const std::string id = services_[i].Id;
        QObject::connect(b, &QToolButton::clicked, this, [this, id] { OpenService(id); });
        serviceButtons_->addWidget(b);
    }
    column->addLayout(serviceButtons_);
    column->addStretch();
    pages_->addWidget(page);
}

void TGuiConsole::ShowState() {
    const QString db = database_.empty() ? Tr("База данных не открыта (Консоль → Открыть базу данных…)",
                                              "No database is open (Console → Open a database…)")
                                         : Tr("База данных: ", "Database: ") + qtui::Text(database_) +
                                               Tr(", схема ", ", schema ") + qtui::Text(schema_);
    databaseLine_->setText(db);
    statusBar()->showMessage(db);
    setWindowTitle(
        Tr("Консоль оператора", "Operator console") +
        (database_.empty() ? QString() : QStringLiteral(" — ") + qtui::Text(rtl::ExtractFileName(database_))));
    // Services are enabled only while a session is open (main_ is set). A click without a database
    // is therefore blocked here as well as in OpenService.
    const bool ready = main_ != nullptr;
    for (QAction* a : servicesMenu_->actions()) a->setEnabled(ready);
    for (int i = 0; i < serviceButtons_->count(); ++i)
        if (QWidget* w = serviceButtons_->itemAt(i)->widget()) w->setEnabled(ready);
    // The service host page shows while a service form is held; otherwise the start page shows.
    pages_->setCurrentIndex(form_ ? 1 : 0);
}

void TGuiConsole::ChooseDatabase() {
    const QString file = QFileDialog::getOpenFileName(
        this, Tr("База данных", "Database"), qtui::Text(rtl::ExtractFilePath(database_)),
        Tr("Базы данных (*.db *.sqlite);;Все файлы (*)", "Databases (*.db *.sqlite);;All files (*)"));
    // A cancelled dialog gives an empty name and nothing changes. The schema defaults to empty, so
    // the new database's own schema is used.
    if (!file.isEmpty()) OpenDatabase(qtui::Utf8(file));
}

bool TGuiConsole::OpenDatabase(const std::string& file, const std::string& schema) {
    // An open service window is closed first. If it refuses, the current database stays and the
    // answer is false.
    if (!CloseService()) return false;
    // The new session first: a file that cannot be opened leaves the console as it was.
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner(new vcl::TComponent(nullptr));
    TConsoleMainForm* main = nullptr;
    try {
        main = StartConsole(owner.get(), file, schema, fileVersion_);
    } catch (const std::exception& e) {
        // Whatever StartConsole reached before throwing, the old session's main form is made the
        // application's main form again.
        if (main_) vcl::Application()->SetMainForm(main_);
        ShowError(CaseMessageTxt("Не удалось открыть базу данных ", "Cannot open the database ") + "\"" + file +
                  "\":\n" + e.what());
        ShowState();
        return false;
    }
    // The old session is ended only once the new one exists. EndDatabase clears database_ and
    // schema_, and both are set again below.
    EndDatabase();
    vcl::Application()->SetMainForm(main);  // the main window answers the service windows now
    owner_ = std::move(owner);
    main_ = main;
    // EndDatabase has already handed the old host to EndConsole, so each session gets a fresh
    // host.
    host_ = std::make_unique<TConsoleHost>();
    database_ = file;
    // The schema shown is the one the session reports, so an empty request shows the database's
    // own.
    schema_ = main->Schema;
    ShowState();
    return true;
}

bool TGuiConsole::OpenService(const std::string& service) {
    if (!main_) {
        ShowError(CaseMessageTxt("Сначала откройте базу данных", "Open a database first"));
        return false;
    }
    // A second request while a service is open returns true and leaves the open window in place.
    if (form_) return true;  // one service window at a time, as the console shows it
    // A copy is made because OpenPluginWindow fills an empty id with the first service's id.
    std::string id = service;
    try {
        form_ = OpenPluginWindow(*host_, id, "");
    } catch (const std::exception& e) {
        form_ = nullptr;
        ShowError(e.what());
        return false;
    }
    ui_.Embed(*form_, serviceHost_);
    pages_->setCurrentIndex(1);
    try {
        // An exception from Show is only reported. The form pointer is kept and used below.
        form_->Show();
    } catch (const std::exception& e) {
        vcl::Application()->ShowException(e);
    }
    // The form's Qt widget is held in a QPointer. When the widget is destroyed, ServiceWindowGone
    // clears form_ and returns to the start page.
    serviceWidget_ = form_ ? ui_.WidgetOf(form_) : nullptr;
    if (serviceWidget_) QObject::connect(serviceWidget_, &QObject::destroyed, this, [this] { ServiceWindowGone(); });
    ShowState();
    return form_ != nullptr;
}

void TGuiConsole::ServiceWindowGone() {
    // The form went with its widget, so form_ is dropped and neither CloseService nor EndDatabase
    // touches it again.
    form_ = nullptr;
    ShowState();
}

bool TGuiConsole::CloseService() {
    // With no service window open, closing counts as done.
    if (!form_) return true;
    vcl::TCustomForm* form = form_;
    try {
        form->Close();
    } catch (const std::exception& e) {
        vcl::Application()->HandleException(e);
    }
    // A window that closed frees itself once the pending messages are handled.
    vcl::Application()->ProcessMessages();
    // A form still listed and visible after its close refused, and false keeps it. One still
    // listed but hidden is freed here.
    if (FormExists(form) && form->Visible()) return false;
    if (FormExists(form)) rtl::TObject::Free(form);
    form_ = nullptr;
    ShowState();
    return true;
}

void TGuiConsole::EndDatabase() {
    if (!main_) return;
    // EndConsole frees form_ unless the host recorded a closed service, then frees main_. Only
    // after that is the owner, holding the session, released.
    EndConsole(main_, *host_, form_);
    form_ = nullptr;
    main_ = nullptr;
    owner_.reset();
    database_.clear();
    schema_.clear();
}

void TGuiConsole::closeEvent(QCloseEvent* event) {
    if (!CloseService()) {
        // Ignoring the event keeps the console window open while the service window stays.
        event->ignore();
        return;
    }
    EndDatabase();
    event->accept();
}
