// The load-time check of the indices a definition's records hold (graphdef_index_checks.cpp has the rules).
#pragma once

class COV3TransferLoadContext;
class CZeltoGraphDef;

// Reports every record index of the definition that names nothing (each with its member path) to the context,
// which fails the load.
void ZeltoCheckDefinitionIndices( const CZeltoGraphDef &def, COV3TransferLoadContext &context );
