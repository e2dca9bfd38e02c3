/*
 * Runs one command line against the names database beside the executable, returning its exit
 * status.
 */
#include "cli/companion.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Must exist before applicationDirPath is asked for.
    QCoreApplication app(argc, argv);
    return Companion::run(Companion::arguments(argc, argv), QCoreApplication::applicationDirPath(),
                          stdout, stderr);
}
