// The member kinds of cell records.
#include "zelto_system/graphdef/cell_member_kinds.h"

#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/graphdef/register_map.h"

// Adapts the value types that cells hold to the document protocol, one save function and one load
// function per kind. The savers go through a COV3RecordSaver or its context, and the loaders hand
// the target and a converter, or the type's own loader, to the COV3RecordLoader. The 16-bit kind
// has a loader only. The argument list is the one kind whose array is built by hand here.
void ZeltoCellSaveSymbol( COV3RecordSaver &save, const COV3MemberName &name, const ZeltoSymbol_t &symbol )
{
	ZeltoAddMemberSymbol( save.Context(), name, symbol );
}

void ZeltoCellLoadSymbol( COV3RecordLoader &load, const COV3MemberName &name, ZeltoSymbol_t &symbol ) { load.Member( name, symbol, &ZeltoConvertSymbol ); }

void ZeltoCellLoadInt16( COV3RecordLoader &load, const COV3MemberName &name, int16_t &nValue ) { load.Member( name, nValue, &ZeltoConvertInt16 ); }

void ZeltoCellSaveFullType( COV3RecordSaver &save, const COV3MemberName &name, const CZeltoValueFullType &type )
{
	// Unlike the argument list, a type passes no emptiness flag to the filter.
	if ( save.Allows() )
		ZeltoAddMemberFullType( save.Context(), name, type );
}

void ZeltoCellLoadFullType( COV3RecordLoader &load, const COV3MemberName &name, CZeltoValueFullType &type )
{
	load.Member( name, type, &ZeltoConvertFullType );
}

void ZeltoCellSaveRegisterMap( COV3RecordSaver &save, const COV3MemberName &name, const ZeltoRegisterMap_t &map )
{
	// The map's own saver is passed in, so a change to its members needs no edit here.
	save.Record( name, map, &ZeltoRegisterMap_t::SaveToOV3 );
}

void ZeltoCellLoadRegisterMap( COV3RecordLoader &load, const COV3MemberName &name, ZeltoRegisterMap_t &map )
{
	load.Record( name, map, &ZeltoRegisterMap_t::LoadFromOV3 );
}

void ZeltoCellSaveMethodArgs( COV3RecordSaver &save, const COV3MemberName &name, const CUtlLeanVector<CZeltoRuntimeMethodArg> &args )
{
	// Must come before AddMember, so that a refused list leaves no member behind.
	if ( !save.Allows( args.IsEmpty() ) )
		return;
	COV3TransferSaveContext &ctx = save.Context();
	Orvane3 *pMember = ctx.AddMember( name );
	// An empty list that passes the filter becomes an array of zero elements and adds (0 + 15) &
	// ~15 = 0 scratch bytes; 100 bytes of arguments would count as 112.
	const int nCount = args.Count();
	pMember->SetArrayCount( nCount );
	// Loading the list takes its storage from the load's scratch pool: its in-memory size, in 16-byte steps.
	ctx.AddScratchBytes( ( uint64_t( nCount ) * sizeof( CZeltoRuntimeMethodArg ) + 15 ) & ~uint64_t( 15 ) );
	// Elements are saved by index, so the array keeps the argument order.
	for ( int i = 0; i < nCount; ++i )
		OV3SaveNested( ctx, &args[ i ], pMember->GetArrayElement( i ), OV3PrepareEmptyTable, &CZeltoRuntimeMethodArg::SaveToOV3 );
}

void ZeltoCellLoadMethodArgs( COV3RecordLoader &load, const COV3MemberName &name, CUtlLeanVector<CZeltoRuntimeMethodArg> &args )
{
	// The argument records read their vector themselves; the owner's defaults stand in for an absent list.
	CZeltoRuntimeMethodArg::LoadVectorFromOV3( load.Context(), name, load.Hint(), args, load.Defaults() );
}
