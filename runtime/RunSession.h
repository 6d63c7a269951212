// One run of an application in the run-time: the document opened from the copy the
// environment saved, the run-time window showing it, and the Script Control running the
// document's functions, each as its traced copy, with the objects "Document", "window" and
// "debug". Script errors go to the environment with the function's name and the line of
// the traced copy; the environment maps it back to the function's own line. While the run
// lasts, its blobs are served at the addresses AddFromFile gave, and the HTML forms show
// images from there (and from nowhere else outside their pages).
#pragma once

#include "platform/script/ScriptControl.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BlobServer;
class DialogScriptBoxes;
class RunWindow;
class TIBDataBase;
class TKivDialogs;
class TMapBlobCollection;
class TMapDocument;
class TXUMDebug;
class TXUMTimers;
class TXUMWindow;

// Where a session's reports go (the environment's debug-event sink in the program).
struct RunReports {
    std::function<void(const std::string &description, int line, const std::string &function)> error;
    std::function<void(const std::string &function, int line)> trace;
    // The run ended by itself (window.Exit, or the user closed the window).
    std::function<void()> ended;
};

class RunSession {
public:
    // `blobPort`: where the blobs are served on 127.0.0.1 (kBlobPort; 0 for a free port).
    RunSession(RunReports reports, std::uint16_t blobPort);
    ~RunSession();
    RunSession(const RunSession &) = delete;
    RunSession &operator=(const RunSession &) = delete;

    // Opens the document and shows its current page; false (reported) when it does not open.
    bool open(const QString &fileName);
    // Adds the objects and every function's traced copy, then calls "Main" when the
    // document has it. Syntax errors are reported and leave the other functions usable.
    void run();
    // Runs a function by name (menu item, timer, form link or control); a failure is
    // reported. False when it failed.
    bool runFunction(const std::string &name);
    // Ends the script that runs now and every later one: the run is over. Safe from any thread.
    void interrupt();
    bool interrupted() const { return interrupted_; }

    // Code that belongs to no function (a script variable).
    void addCode(const std::string &code);
    bool isVBScript() const;
    void alert(const std::string &text);
    void showAbout();
    // Ends the run as the user's closing the window does.
    void exit();

    RunWindow &window() { return *window_; }
    TKivDialogs &dialogs() { return *dialogs_; }
    TMapDocument *document() const;
    TMapBlobCollection *blobs() const { return blobs_; }
    TXUMTimers *timers() const { return timers_; }
    TIBDataBase *database() const { return database_; }
    TXUMDebug *debug() const { return debug_; }

private:
    void setHosts();
    void reportFailure();
    // A port that is taken is reported, and the run goes on without its blobs served.
    void serveBlobs();
    void stopServingBlobs();

    RunReports reports_;
    std::unique_ptr<RunWindow> window_;
    std::unique_ptr<TKivDialogs> dialogs_;
    std::unique_ptr<DialogScriptBoxes> boxes_; // the scripts' MsgBox and InputBox
    script::ScriptControl engine_;
    // The function whose traced copy each AddCode call held, "" for other code.
    std::vector<std::string> blockFunctions_;
    TMapBlobCollection *blobs_;
    std::uint16_t blobPort_;
    std::unique_ptr<BlobServer> blobServer_;
    TXUMTimers *timers_;
    TIBDataBase *database_;
    TXUMDebug *debug_;
    std::atomic<bool> interrupted_ = false;
    bool ended_ = false;
};
