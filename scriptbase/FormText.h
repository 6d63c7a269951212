// The form-description language, as text to live designer controls and back:
//
//     FORM ... {
//       TQFGROUPBOX(Name="GroupBox1" Caption="..." )
//       {
//         TQFLABEL(Name="Label1" Caption="..." )
//       }
//       TQFBUTTON(Name="Button1" onClick="Button1Click" )
//     }
//
// The parser builds controls as it reads, so a failed parse keeps what it built before the
// error, and answers "" or the error text. Texts are Windows-1251 bytes; a parse consumes
// its text from the front.
#pragma once

#include "scriptbase/DesignControls.h"

#include <string>
#include <string_view>

class QWidget;

using ClickHook = TDesignControl::ClickHandler;

// Builds the controls of a whole form text inside `parent`, with the design flag and
// `hook` as every control's click handler.
std::string ReadFormText(QWidget *parent, std::string_view formText, bool design,
                         const ClickHook &hook);
// Component lists, one after the other, until the text ends or one fails (pasting uses it).
std::string ParseComponents(QWidget *parent, std::string_view &text, bool design,
                            const ClickHook &hook);
// One component list, up to and including its "}".
std::string ParseComponentList(QWidget *parent, std::string_view &text, bool design,
                               const ClickHook &hook);

// One component with its children; `skipNames` leaves out every Name pair (copies).
std::string WriteComponent(const TQFControlBase &control, bool skipNames);
// The form text of the controls `surface` owns.
std::string WriteFormText(QWidget *surface);
