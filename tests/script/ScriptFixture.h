#pragma once

// The user's connection with its default transaction and the script executor over a new
// embedded database, and a second connection that sees only what was committed.
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "ScriptExecutor.h"

#include <QStringList>
#include <memory>

struct Fixture
{
    FbTestEnv env;
    QString database;
    fb::Connection user;
    fb::Transaction defaultTransaction{user};
    // The script's COMMIT and ROLLBACK end the transaction itself unless a test says otherwise.
    DirectScriptSteps directSteps{defaultTransaction};
    std::unique_ptr<ScriptExecutor> executor;
    fb::Connection other;

    void setUp(const QString& fileName = QStringLiteral("script.fdb")) { open(env.createDatabase(fileName)); }

    // Over a database made elsewhere.
    void open(const QString& path)
    {
        database = path;
        user.attach(database, FbTestEnv::params());
        other.attach(database, FbTestEnv::params());
        useSteps(directSteps);
    }

    void useSteps(ScriptSteps& steps)
    {
        executor = std::make_unique<ScriptExecutor>(user, defaultTransaction, steps);
    }

    void run(const QString& script)
    {
        executor->setScript(script);
        executor->ExecuteScript();
    }

    // First column as the default transaction sees it (its pending work included).
    QStringList seenHere(const QString& select)
    {
        const bool started = !defaultTransaction.isActive();
        if (started)
            defaultTransaction.start();
        QStringList values;
        {
            fb::Statement s(user, defaultTransaction);
            s.prepare(select);
            s.open();
            while (s.fetch())
                values.append(s.value(0).toString());
        }
        if (started)
            defaultTransaction.commit();
        return values;
    }

    QStringList seenByOthers(const QString& select) { return FbTestEnv::firstColumn(other, select); }
};
