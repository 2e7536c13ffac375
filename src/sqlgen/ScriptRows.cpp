#include "ScriptRows.h"
