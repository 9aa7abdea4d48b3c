// Cells in documents: a cell is a table whose "_class" member names its class. Loading resolves that name in the
// module's schema type scope and creates the cell through its class callback; a class the module lacks, cannot
// create, or that is not a cell class at all becomes a CZeltoCell_Unknown, which keeps the table.
#pragma once

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CZeltoCell_Base;
class Orvane3;
struct SchemaClassInfo_t;

// Creates the cell a cell table describes and loads it; *ppCell receives it, or null:
//  - a null node (or none) yields no cell, silently;
//  - an empty or absent "_class" prints the node, reports "Tried to load a polymorphic pointer with no '_class' key"
//    and yields no cell;
//  - a class that is missing, not a cell class or not instantiable, or whose creation fails, is replaced by
//    CZeltoCell_Unknown; when that cannot be created either, "Failed to allocate an instance of class '%s'" is
//    reported and there is no cell;
//  - the cell is loaded with the table as the current node, unless that would nest 64 deep ("Stack depth limit hit
//    (%d)"; the cell keeps its constructed values).
// A cell *ppCell held before is destroyed first.
void LoadPolymorphicCellFromOV3( COV3TransferLoadContext &context, CZeltoCell_Base **ppCell, const Orvane3 *pCellNode );

// Writes a cell into pNode: a null cell makes it null; otherwise a table whose "_class" is the cell's class name,
// followed by the cell's members (below the nesting limit). A failed save leaves the node null.
void SavePolymorphicCellToOV3( COV3TransferSaveContext &context, Orvane3 *pNode, const CZeltoCell_Base *pCell );

// A new default cell of the class through its class callback, or null when the binding is not that of an
// instantiable cell class (or creation failed).
CZeltoCell_Base *ZeltoCreateCellFromBinding( const SchemaClassInfo_t *pBinding );
