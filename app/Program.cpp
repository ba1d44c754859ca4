#include "app/Program.h"

#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Paths.h"
#include "data/icon/ProgramIcon.h"
#include "desktop/SingleInstance.h"
#include "dialogs/AddAffiliateDialog.h"
#include "dialogs/AddProgramDialog.h"
#include "widgets/FlatLook.h"
#include "widgets/Messages.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <utility>

int runProgram()
{
    // Loading the font database (fontconfig reads the whole of its
    // configuration) takes longer than opening the catalogue: it loads on a
    // thread of its own meanwhile, from the start, and the windows' font, set
    // once the catalogue is open, waits for what is left of it.
    const auto fontDatabase = std::async(std::launch::async, [] { QFontDatabase::families(); });
    QApplication::setApplicationName(ApplicationTitle);
    // Window titles are exactly the windows' captions: the platform appends
    // an application display name to each title whenever one is set.
    QGuiApplication::setApplicationDisplayName(QString());
    // The desktop finds the program's entry and icon by this name; message
    // boxes shown before any window carry the icon too.
    QGuiApplication::setDesktopFileName(DesktopId);
    QApplication::setWindowIcon(programIcon());
    FlatLook::applyStyle();
    // An installed program keeps its files in the user's data folder.
    QString folder;
    try {
        folder = findProgramFolder();
    } catch (const FolderError &e) {
        showApplicationError(QString::fromUtf8(e.what()));
        return EXIT_FAILURE;
    }

    // One running copy per catalogue: a second one on this folder hands over
    // to the first and ends without opening anything.
    SingleInstance instance(folder);
    switch (instance.claim()) {
    case SingleInstance::Claim::Won:
        break;
    case SingleInstance::Claim::HandedOver:
        return EXIT_SUCCESS;
    case SingleInstance::Claim::Unreachable:
        showError(QStringLiteral("Orvanta is already running with this catalogue (%1), but it "
                                 "does not answer; end that copy before you start Orvanta again.")
                      .arg(QDir::toNativeSeparators(folder)));
        return EXIT_FAILURE;
    case SingleInstance::Claim::Failed:
        showApplicationError(instance.errorString());
        return EXIT_FAILURE;
    }

    // Start-up first; then the windows over the opened catalogue. The
    // dialogs come after the main window, in this order, and stay hidden
    // until a popup item shows one: they are made once the main window has
    // painted, or sooner if a popup item asks for them, so that its first
    // paint does not wait for them; so are its two hidden detail panes.
    Catalogue catalogue(folder);
    // A key the credential store gives is asked for once the main window
    // has painted (or a second on, should it not paint): the store's first
    // job loads libraries and reaches the session bus.
    catalogue.holdCredentialStore();
    // Later copies are answered from the same moment on, or from the moment
    // a box that start-up shows waits for its answer (it comes to their
    // front): the socket's library is not loaded on the way to the first
    // paint. Without the socket the lock still keeps other copies off the
    // catalogue; they are told that this one does not answer.
    bool listening = false;
    const auto listen = [&instance, &listening] {
        if (std::exchange(listening, true))
            return;
        if (!instance.listen())
            showApplicationError(instance.errorString());
    };
    // Only a box's event loop runs before the main window shows.
    QTimer startUpBox;
    startUpBox.setSingleShot(true);
    QObject::connect(&startUpBox, &QTimer::timeout, listen);
    startUpBox.start(0);
    if (!openCatalogue(catalogue))
        return EXIT_FAILURE;
    startUpBox.stop();
    FlatLook::applyFont();
    MainWindow mainWindow(catalogue, MainWindow::DetailPanes::AfterFirstPaint);
    instance.setWindow(&mainWindow);
    // Both once the window has painted, or a second on should it not paint.
    const auto afterFirstPaint = [&catalogue, &listen] {
        catalogue.releaseCredentialStore();
        listen();
    };
    QObject::connect(&mainWindow, &MainWindow::firstPainted, afterFirstPaint);
    QTimer::singleShot(std::chrono::seconds(1), &mainWindow, afterFirstPaint);
    std::optional<AddAffiliateDialog> addAffiliateDialog;
    std::optional<AddProgramDialog> addProgramDialog;
    const auto makeDialogs = [&] {
        if (addAffiliateDialog)
            return;
        addAffiliateDialog.emplace(catalogue);
        addProgramDialog.emplace(catalogue);
        mainWindow.setAddDialogs(*addAffiliateDialog, *addProgramDialog);
    };
    QObject::connect(&mainWindow, &MainWindow::firstPainted, makeDialogs);
    QObject::connect(&mainWindow, &MainWindow::addDialogsWanted, makeDialogs);

    mainWindow.show();
    // The dialogs go before the main window whose catalogue they add to.
    return QApplication::exec();
}
