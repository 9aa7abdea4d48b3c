// Cells from and to their document tables by class name.
#include "zelto_system/graphdef/cell_resolution.h"

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_text.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef_cells.h"
#include "zelto_system/graphdef/unknown_cell.h"
#include "zelto_system/values/schema_registration.h"

#if __has_include( "kovo0/ov3_file.h" )
#include "kovo0/ov3_file.h"
#define ZELTO_CELLS_HAVE_DOCUMENT_WRITER 1
#endif

namespace
{

// Shows a cell table that cannot be resolved, for whoever debugs the definition: its whole text where the
// document writer is part of the build, else its one-line form.
void PrintNodeForDebugging( const Orvane3 &node )
{
#if ZELTO_CELLS_HAVE_DOCUMENT_WRITER
	DebugPrintOV3( &node );
#else
	CBufferStringN<128> text;
	node.ToText( text, OV3_TOTEXT_PLACEHOLDER_IS_TEXT );
	Msg( "%s\n", text.Get() );
#endif
}

// The declared class of that name in the module's type scope, or null.
const SchemaClassInfo_t *FindModuleClass( const char *pszName )
{
	ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope();
	const SchemaType_t *pType = pScope ? pScope->FindDeclaredClass( pszName ) : nullptr;
	return pType ? pType->m_pClassInfo : nullptr;
}

// The alignment operator new gives a class's objects (what allocation from a binding relies on).
bool IsAlignmentSafeForNew( const SchemaClassInfo_t &binding )
{
	const int32_t nLimit = ( binding.m_nSize % 16 ) == 0 ? 16 : 8;
	return binding.m_nAlignment <= nLimit || ( binding.m_nFlags & SCHEMA_CLASS_FLAG_OVERALIGNED_NEW_OK ) != 0;
}

} // namespace

CZeltoCell_Base *ZeltoCreateCellFromBinding( const SchemaClassInfo_t *pBinding )
{
	if ( !pBinding || !pBinding->m_pfnCallback )
		return nullptr;
	// Only cell classes: any other class of the module would be driven through the cell interface it lacks.
	if ( !ZeltoSchemaIsDerivedFrom( pBinding, g_SchemaClass_CZeltoCell_Base.m_pBinding ) )
		return nullptr;
	if ( ( pBinding->m_nFlags & SCHEMA_CLASS_ALLOCATION_MASK ) != SCHEMA_CLASS_FLAG_ALLOCATABLE || !IsAlignmentSafeForNew( *pBinding ) )
		return nullptr;
	// Cells derive singly, each base at offset 0: the object is its CZeltoCell_Base.
	return static_cast<CZeltoCell_Base *>( reinterpret_cast<void *>( pBinding->m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) ) );
}

void LoadPolymorphicCellFromOV3( COV3TransferLoadContext &context, CZeltoCell_Base **ppCell, const Orvane3 *pCellNode )
{
	if ( *ppCell )
	{
		ZeltoDeleteCell( *ppCell );
		*ppCell = nullptr;
	}
	if ( !pCellNode || pCellNode->IsNull() )
		return;

	CBufferStringN<64> className;
	pCellNode->GetMemberText( g_OV3ClassMemberName, className );
	if ( className.IsEmpty() )
	{
		PrintNodeForDebugging( *pCellNode );
		context.ReportError( "Tried to load a polymorphic pointer with no '%s' key", OV3_CLASS_MEMBER_NAME );
		return;
	}

	CZeltoCell_Base *pCell = ZeltoCreateCellFromBinding( FindModuleClass( className.Get() ) );
	if ( !pCell )
		pCell = ZeltoCreateCellFromBinding( FindModuleClass( "CZeltoCell_Unknown" ) );
	if ( !pCell )
	{
		context.ReportError( "Failed to allocate an instance of class '%s'", className.Get() );
		return;
	}

	// Loaders only read the nodes they enter.
	context.PushNode( const_cast<Orvane3 *>( pCellNode ) );
	if ( context.CheckDepthLimit() )
		pCell->LoadFromOV3( context );
	context.PopNode();
	*ppCell = pCell;
}

void SavePolymorphicCellToOV3( COV3TransferSaveContext &context, Orvane3 *pNode, const CZeltoCell_Base *pCell )
{
	OV3SaveNested(
		context, pCell, pNode, [ pCell ]( Orvane3 *pClassNode ) { OV3MakeClassNode( pClassNode, OV3_CLASS_NODE_WITH_NAME, pCell->GetClassName() ); },
		[]( const CZeltoCell_Base &cell, COV3TransferSaveContext &nested ) { cell.SaveToOV3( nested ); } );
}
