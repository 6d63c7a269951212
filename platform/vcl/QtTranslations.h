// Qt's own texts (file, colour and font dialogs, standard buttons, context menus of edit
// boxes) in Russian, like the rest of the program, whatever the system's language: the
// environment and the run-time load them at start.
#pragma once

class QObject;

// Loads Qt's Russian translations into the application; false when they are not installed
// (Qt's texts then stay English). The translators are children of `owner`.
bool InstallQtRussian(QObject *owner);
