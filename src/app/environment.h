#pragma once

#include "base/programfiles.h"

#include <QString>

class Clock;
class Dialogs;
class RandomSource;
class Settings;
class Shell;

// What the windows take from the platform. The program builds it from the
// real implementations; tests build it from fakes and temporary folders.
struct Environment {
    Dialogs& dialogs;
    Settings& settings;
    Shell& shell;
    Clock& clock;
    RandomSource& random;
    // The folder the executable was started from: it holds names.mdb and the
    // program's other files.
    QString programFolder;
    // The names database given on the command line; empty for the
    // program's own choice (names.mdb in programFolder or the user's copy).
    QString namesDatabase = {};

    // Asked afresh for each action: another program may have made the
    // user's copy since the last one.
    NamesDatabaseFile namesDatabaseFile() const
    {
        return NamesDatabaseFile(programFolder, namesDatabase);
    }
};
