/*
 * Starts the built tarnwick-cli as a child process and collects its result into a CliRun: exit
 * code, abnormal end, raw standard output and standard error decoded as UTF-8. runCli blocks until
 * the process ends or 300000 ms pass. On timeout it kills the process, sets crashed and leaves
 * exitCode at -1 and both outputs empty.
 */
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the built tarnwick-cli.
struct CliRun
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QString err;
};

inline CliRun runCli(const QStringList& arguments, const QProcessEnvironment& environment = {},
                     const QString& workDir = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The caller's variables win; ISC_* of the test run must not leak in unasked.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    // These entries are inserted after the two removals, so an ISC_* variable the caller passes is
    // kept and replaces any inherited value.
    for (const QString& key : environment.keys())
        env.insert(key, environment.value(key));
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(TARNWICK_CLI), arguments);
    CliRun run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
