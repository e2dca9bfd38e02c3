#include "base/nativepath.h"
#include "cli/companion.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // The arguments as given, byte for byte: a file name need not be UTF-8,
    // and Qt's own reading of them would turn each such byte into U+FFFD.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(pathFromNative(argv[i]));
    QCoreApplication app(argc, argv);
    return Companion::run(arguments, QCoreApplication::applicationDirPath(), stdout, stderr);
}
