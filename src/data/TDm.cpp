#include "TDm.h"

TDm::TDm() : IBTransaction(IBDatabase), IBTransactionInternal(IBDatabase) {}

TDm::~TDm() = default;

void TDm::DataModuleCreate()
{
    FCommitRollback = false;
}

void TDm::disconnect()
{
    if (IBDatabase.isAttached())
        IBDatabase.detach();
}
