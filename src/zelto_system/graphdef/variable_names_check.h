// The load-time check that a definition's variables have distinct names (variable_names_check.cpp).
#pragma once

class COV3TransferLoadContext;
class CZeltoGraphDef;

// Reports every named variable whose name equals an earlier variable's ignoring case (at the later variable's path)
// to the context, which fails the load: an instance's document names its variables' values by those names, compared
// ignoring case, so one of the two values would be lost.
void ZeltoCheckVariableNames( const CZeltoGraphDef &def, COV3TransferLoadContext &context );
