// What a graph definition needs of its cells while the cell family is out of its sight: the definition holds cells
// only through pointers to CZeltoCell_Base and reaches the family through the operations declared here.
#pragma once

class CZeltoCell_Base;

// Destroys and frees a cell through the delete operation of its own class callback (cells have no virtual
// destructor); a null cell does nothing.
void ZeltoDeleteCell( CZeltoCell_Base *pCell );
