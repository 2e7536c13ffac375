#pragma once

#include <QString>

// "Limpa select": a line of program code that builds SQL text ("Q.SQL.Add('select id');")
// back to its SQL. The prefix up to and including "SQL.ADD(" (any case) and one more
// character is removed wherever it occurs exactly; then every "');" goes. Doubled quotes
// inside the text stay doubled.
QString limpaSelectLine(const QString& line);
