#include "TDm.h"

#include "Profiles.h"

TDm::TDm()
    : IBTransaction(IBDatabase), IBTransactionInternal(IBDatabase),
      cdsDatabases(QStringLiteral("cdsDatabases"), Profiles::fields())
{
}

TDm::~TDm() = default;

void TDm::DataModuleCreate()
{
    FCommitRollback = false;
    cdsDatabases.emptyTable();
}

void TDm::disconnect()
{
    if (IBDatabase.isAttached())
        IBDatabase.detach();
}
