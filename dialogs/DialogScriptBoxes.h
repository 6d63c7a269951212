// Scripts' MsgBox and InputBox shown by the dialog service, titled with the program's caption
// where the script gives no title; OK and Cancel carry the service's two captions, the other
// buttons Russian ones. The service's box has two buttons: a button set of three
// shows its first two, and closing the box (its frame, Escape) answers with the set's last
// button (vbCancel, vbNo, vbIgnore; vbOK for vbOKOnly).
#pragma once

#include "platform/script/ScriptBoxes.h"

class TKivDialogs;

class DialogScriptBoxes final : public script::ScriptBoxes {
public:
    DialogScriptBoxes(const TKivDialogs &dialogs, std::string caption)
        : dialogs_(dialogs), caption_(std::move(caption))
    {
    }

    std::int32_t messageBox(const std::string &prompt, std::int32_t buttons,
                            const std::optional<std::string> &title) override;
    std::string inputBox(const std::string &prompt, const std::optional<std::string> &title,
                         const std::string &defaultText) override;

private:
    const TKivDialogs &dialogs_;
    std::string caption_;
};
