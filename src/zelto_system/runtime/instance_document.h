// The saved instance document: a running instance written into one document (its definition reference, variables and
// cell states, its own handle, its next cursor id, its observable listeners, its yielded cursors and the system's
// pending work for it) and rebuilt from it on a fresh instance of its domain. CBaseZeltoGraphInstance's
// SaveInstanceState and LoadInstanceState are defined with it.
#pragma once

class COV3TransferSaveContext;
class CZeltoGraphDef;

// The variables block into the context's current node: one member per variable with storage, named by the variable,
// in the definition's order, then "_cells" with the state of every cell that has instance state, keyed by its state
// member name. With bObservableOnly, observable variables alone and no "_cells".
void ZeltoSaveInstanceVariables( const CZeltoGraphDef &def, const void *pStorage, COV3TransferSaveContext &context, bool bObservableOnly );
