#include "TDm.h"

#include "Profiles.h"
#include "TableDefs.h"

TDm::TDm()
    : IBTransaction(IBDatabase), IBTransactionInternal(IBDatabase),
      IBExtract(IBDatabase, IBTransaction),
      IBScript(IBDatabase, IBTransaction),
      cdsDatabases(QStringLiteral("cdsDatabases"), Profiles::fields()),
      cdsDomains(QStringLiteral("cdsDomains"), TableDefs::domains()),
      cdsGenerators(QStringLiteral("cdsGenerators"), TableDefs::generators()),
      cdsStoreProcedure(QStringLiteral("cdsStoreProcedure"), TableDefs::procedures()),
      cdsStructures(QStringLiteral("cdsStructures"), TableDefs::structures()),
      cdsParamBy(QStringLiteral("cdsParamBy"), TableDefs::paramBy()),
      cdsSetFind(QStringLiteral("cdsSetFind"), TableDefs::setFind())
{
}

TDm::~TDm() = default;

void TDm::DataModuleCreate()
{
    FCommitRollback = false;
    for (TMemTable* t : {&cdsDatabases, &cdsDomains, &cdsGenerators, &cdsStoreProcedure, &cdsStructures,
                         &cdsParamBy, &cdsSetFind})
        t->emptyTable();
}

void TDm::disconnect()
{
    if (IBDatabase.isAttached())
        IBDatabase.detach();
}
