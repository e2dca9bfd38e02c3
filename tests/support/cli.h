#pragma once

// quillane-cli as a script runs it: a child process, its exit status, its
// standard output, and what it said on standard error. For test programs
// built with QUILLANE_CLI, the path of the executable.

#include <QProcess>
#include <QStringList>

struct CliRun {
    int status; // -1 when it crashed or did not end within a minute
    QByteArray out;
    QByteArray err;

    // The one line on standard error, without the program's name; anything
    // else there comes back marked.
    QString complaint() const
    {
        const QString text = QString::fromUtf8(err);
        const bool oneLine =
            text.startsWith(u"quillane-cli: ") && text.indexOf(u'\n') == text.size() - 1;
        return oneLine ? text.mid(14).chopped(1) : QStringLiteral("not one line: ") + text;
    }
};

// Runs program (quillane-cli unless given) in the environment given, with
// standard output into the file named, if one is.
inline CliRun runCli(const QStringList& arguments, const QProcessEnvironment& environment,
                     const QString& outputFile = {},
                     const QString& program = QStringLiteral(QUILLANE_CLI))
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    // An argument written $'...' is made by bash: bytes that are not UTF-8
    // among them, which QProcess cannot pass.
    QString script = QStringLiteral("exec \"$0\"");
    QStringList passed;
    for (const QString& argument : arguments) {
        const bool made = argument.startsWith(u"$'");
        passed += made ? QStringList() : QStringList{argument};
        script += u' ' + (made ? argument : QStringLiteral("\"${%1}\"").arg(passed.size()));
    }
    if (passed.size() < arguments.size())
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral("-c"), script, program} + passed);
    else
        process.start(program, arguments);
    const bool ended =
        process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Runs it with the number format of the locale given, and standard output
// into the file named, if one is.
inline CliRun runCli(const QStringList& arguments,
                     const QString& locale = QStringLiteral("C.UTF-8"),
                     const QString& outputFile = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    return runCli(arguments, environment, outputFile);
}
