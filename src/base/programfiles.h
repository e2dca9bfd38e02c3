#pragma once

#include <QByteArray>
#include <QString>

// Questions about the program's files that need no window.

// True only for a path that exists (a file or a folder); an empty or
// malformed path is false, and nothing is ever reported.
bool FileExists(const QString& path);

// True in a debug build, where pauses are shortened.
bool InDevelopment();

// Why path cannot be opened as a file of data, in words for the user
// ("it does not exist", "it is a folder, not a file", "it is a link to X,
// which does not exist", the system's own text); empty when it is a regular
// file, or something the caller should simply try to open.
QString fileProblem(const QString& path);

// Which names database the program works on. names.mdb beside the program
// is the list wherever it can be written (a build folder, an install in the
// user's own prefix). Where it cannot (an install for every account on the
// machine), or where it belongs to a package (the file "packaged" beside it
// names this folder: even root never writes it), each user works on a copy
// of it of their own in userDataFolder(), made from it by the first change.
struct NamesDatabaseChoice {
    QString path;          // the file that holds the user's names
    QString shipped;       // names.mdb beside the program
    bool ownCopy = false;  // path is the user's own copy of shipped
    bool packaged = false; // shipped belongs to a package
};

// Decides without changing anything.
NamesDatabaseChoice chooseNamesDatabase(const QString& programFolder);

// $XDG_DATA_HOME/quillane, or ~/.local/share/quillane when it is unset or
// not an absolute path.
QString userDataFolder();

// The names database of one program run: the file given on its command line
// (--database), or else the program's choice. Every part of the program
// that opens, guards or describes the database asks here, so that the
// window and quillane-cli always mean the same file.
class NamesDatabaseFile {
public:
    explicit NamesDatabaseFile(QString programFolder, QString given = {});

    // The file to read now. Reading never makes the user's copy: until
    // there is one (anything at its name, even a broken link, counts, and is
    // reported by whoever opens it), the shipped list is read as it is.
    QString forReading() const;
    // The file to change: the user's copy is made first if the choice needs
    // one and there is none yet. Throws Failure naming the copy that could
    // not be made, and why.
    QString forWriting() const;
    // One line for --version: the file in use, why, and what stands in its
    // way if anything does.
    QString describe() const;

private:
    QString m_given;
    NamesDatabaseChoice m_choice;
};

// Copies shipped to copy (and the folders above it) unless copy exists.
// The copy is its owner's to write whatever the shipped file's mode, and it
// appears complete or not at all, even with two programs starting at once.
void makeOwnCopy(const QString& shipped, const QString& copy);

// What the file at path is at this moment, in a few bytes: the file itself
// and the count of changes the database engine keeps in its header. Two
// stamps differ whenever another program committed a change in between, or
// put another file at that name.
QByteArray namesDatabaseStamp(const QString& path);
