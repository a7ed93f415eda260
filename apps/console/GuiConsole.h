// The operator console's main window on screen: the services the plug-in offers (their
// captions, descriptions and icons, as GetServiceList and GetServiceAttribute give them)
// in its menu and on its start page, the database its session is on, and the window of
// the service the operator opens, shown inside it. The console's own main window (the
// one that answers the service windows' handshake) stays the headless one of the other
// commands; this window is its face.
#pragma once

#include "ConsoleHost.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

namespace qtui {
class TQtUserInterface;
}

class TGuiConsole : public QMainWindow {
public:
    // Loads R_Cards.dll from the program's folder and lists its services; a library that
    // cannot be loaded is told in a message box and the console offers no service.
    explicit TGuiConsole(qtui::TQtUserInterface& ui, std::string fileVersion = "4.0.1.0");
    ~TGuiConsole() override;

    // Opens the database (an empty schema: the database's own) as the console's session,
    // after the service window open on the last one closed. A database that cannot be
    // opened is shown in a message box naming the file and the cause, and the console
    // stays on the database it had (or none): false then.
    bool OpenDatabase(const std::string& file, const std::string& schema = "");
    // Opens the service's window (empty: the first service) inside the console; false,
    // with the reason shown, when there is no database or the window was not made.
    bool OpenService(const std::string& service = "");
    // The service window shown, or nullptr.
    vcl::TCustomForm* ServiceWindow() const noexcept { return form_; }
    const std::string& Database() const noexcept { return database_; }
    // The services offered: identity and caption.
    struct TService {
        std::string Id, Caption, Description;
    };
    const std::vector<TService>& Services() const noexcept { return services_; }

protected:
    // Closing the console closes the service window first; it may refuse (a run under
    // way, waiting e-mail jobs the operator keeps), and the console stays then.
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadServices();
    void BuildMenus();
    void BuildStartPage();
    void ShowState();
    void ChooseDatabase();
    // Closes the service window; false when it refused.
    bool CloseService();
    void EndDatabase();
    void ServiceWindowGone();

    qtui::TQtUserInterface& ui_;
    std::string fileVersion_;
    std::vector<TService> services_;
    std::vector<QIcon> icons_;
    std::string database_, schema_;
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner_;
    TConsoleMainForm* main_ = nullptr;
    std::unique_ptr<TConsoleHost> host_;
    vcl::TCustomForm* form_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* serviceHost_ = nullptr;
    QPointer<QWidget> serviceWidget_;  // the service window's face, while it is there
    QVBoxLayout* serviceButtons_ = nullptr;
    QLabel* databaseLine_ = nullptr;
    QMenu* servicesMenu_ = nullptr;
};
