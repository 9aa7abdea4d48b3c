// The variables block of an instance's document: the instance's variable values by name and its cells' states.
#pragma once

#include <cstdint>

class COV3TransferSaveContext;
class CZeltoGraphDef;

// Writes into the context's current node one member per variable of the definition that has storage, in variable
// order, named by the variable (a name written before is reported as "Double-save to Member '%s'" and its value
// replaced), each from the storage at the variable's offset; then, unless only the observable variables are asked
// for, the member "_cells" with each stateful cell's state under its state key. bObservableOnly: only the variables
// marked observable, and no "_cells".
void ZeltoSaveInstanceVariables( const CZeltoGraphDef &def, const uint8_t *pStorage, COV3TransferSaveContext &ctx, bool bObservableOnly );
