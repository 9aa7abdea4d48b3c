// The entry-point cells to and from documents. Members after the base's m_nEditorNodeID, in this order:
//   entry point       m_EntryChunk, m_RegisterMap
//   method            m_MethodName, m_Description, m_bIsPublic, m_ReturnType, m_Args
//   event handler     m_EventName
//   graph hook        m_HookName
//   entity output     m_SourceEntity, m_SourceOutput, m_ExpectedParamType
//   variable listener m_nBlackboardReference, m_bSelfReference
#include "zelto_system/graphdef/entry_cells.h"

#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/graphdef/cell_member_kinds.h"

namespace
{

// Saves and loads the entry cells' members by walking up the class chain. Each SaveMembers and
// LoadMembers first calls its direct base's version with the same saver or loader, then handles
// the members its own class adds. For a method cell that means the flow base, then chunk and
// register map, then the method's members. Both halves share the key constants, and a new member
// needs a line in each. The macros at the end tie each class to the document code.
constexpr COV3MemberName kEntryChunk = OV3_MEMBER_NAME( "m_EntryChunk" );
constexpr COV3MemberName kRegisterMap = OV3_MEMBER_NAME( "m_RegisterMap" );
constexpr COV3MemberName kMethodName = OV3_MEMBER_NAME( "m_MethodName" );
constexpr COV3MemberName kDescription = OV3_MEMBER_NAME( "m_Description" );
constexpr COV3MemberName kIsPublic = OV3_MEMBER_NAME( "m_bIsPublic" );
constexpr COV3MemberName kReturnType = OV3_MEMBER_NAME( "m_ReturnType" );
constexpr COV3MemberName kArgs = OV3_MEMBER_NAME( "m_Args" );
constexpr COV3MemberName kEventName = OV3_MEMBER_NAME( "m_EventName" );
constexpr COV3MemberName kHookName = OV3_MEMBER_NAME( "m_HookName" );
constexpr COV3MemberName kSourceEntity = OV3_MEMBER_NAME( "m_SourceEntity" );
constexpr COV3MemberName kSourceOutput = OV3_MEMBER_NAME( "m_SourceOutput" );
constexpr COV3MemberName kExpectedParamType = OV3_MEMBER_NAME( "m_ExpectedParamType" );
constexpr COV3MemberName kBlackboardReference = OV3_MEMBER_NAME( "m_nBlackboardReference" );
constexpr COV3MemberName kSelfReference = OV3_MEMBER_NAME( "m_bSelfReference" );

} // namespace

// ---- Entry point ----

void CZeltoCell_Inflow_BaseEntrypoint::SaveMembers( COV3RecordSaver &save ) const
{
	// The base goes first, which puts its members ahead of these in the document. The class
	// qualifier matters: an unqualified call would land in this same function again and never end.
	CZeltoCell_BaseFlow::SaveMembers( save );
	save.Int32( kEntryChunk, m_EntryChunk );
	// The register map has its own save and load helpers, which must be changed as a pair.
	ZeltoCellSaveRegisterMap( save, kRegisterMap, m_RegisterMap );
}

void CZeltoCell_Inflow_BaseEntrypoint::LoadMembers( COV3RecordLoader &load )
{
	CZeltoCell_BaseFlow::LoadMembers( load );
	// The loader needs a plain integer to write to, so it gets the one inside the chunk index;
	// saving passes the index itself.
	load.Int32( kEntryChunk, m_EntryChunk.m_Value );
	ZeltoCellLoadRegisterMap( load, kRegisterMap, m_RegisterMap );
}

// ---- Method ----

void CZeltoCell_Inflow_Method::SaveMembers( COV3RecordSaver &save ) const
{
	// Calls the direct base and not CZeltoCell_BaseFlow; skipping a level would drop the chunk and
	// the register map from the document.
	CZeltoCell_Inflow_BaseEntrypoint::SaveMembers( save );
	ZeltoCellSaveSymbol( save, kMethodName, m_MethodName );
	save.String( kDescription, m_Description );
	save.Bool( kIsPublic, m_bIsPublic );
	ZeltoCellSaveFullType( save, kReturnType, m_ReturnType );
	// The whole argument list is stored under a single key, after the return type.
	ZeltoCellSaveMethodArgs( save, kArgs, m_Args );
}

void CZeltoCell_Inflow_Method::LoadMembers( COV3RecordLoader &load )
{
	// Mirrors the save: the inherited members are read before the method's own, through the same
	// loader.
	CZeltoCell_Inflow_BaseEntrypoint::LoadMembers( load );
	ZeltoCellLoadSymbol( load, kMethodName, m_MethodName );
	load.String( kDescription, m_Description );
	load.Bool( kIsPublic, m_bIsPublic );
	ZeltoCellLoadFullType( load, kReturnType, m_ReturnType );
	ZeltoCellLoadMethodArgs( load, kArgs, m_Args );
}

// ---- Event handler and graph hook ----

void CZeltoCell_Inflow_EventHandler::SaveMembers( COV3RecordSaver &save ) const
{
	CZeltoCell_Inflow_BaseEntrypoint::SaveMembers( save );
	// The event name is the only thing this class adds; the chunk and register map were written by
	// the base call.
	ZeltoCellSaveSymbol( save, kEventName, m_EventName );
}

void CZeltoCell_Inflow_EventHandler::LoadMembers( COV3RecordLoader &load )
{
	CZeltoCell_Inflow_BaseEntrypoint::LoadMembers( load );
	ZeltoCellLoadSymbol( load, kEventName, m_EventName );
}

void CZeltoCell_Inflow_GraphHook::SaveMembers( COV3RecordSaver &save ) const
{
	CZeltoCell_Inflow_BaseEntrypoint::SaveMembers( save );
	// Hooks differ from events only in the key, so a document holding m_EventName does not supply
	// a hook's name.
	ZeltoCellSaveSymbol( save, kHookName, m_HookName );
}

void CZeltoCell_Inflow_GraphHook::LoadMembers( COV3RecordLoader &load )
{
	CZeltoCell_Inflow_BaseEntrypoint::LoadMembers( load );
	ZeltoCellLoadSymbol( load, kHookName, m_HookName );
}

// ---- Entity output handler ----

void CZeltoCell_Inflow_EntOutputHandler::SaveMembers( COV3RecordSaver &save ) const
{
	CZeltoCell_Inflow_BaseEntrypoint::SaveMembers( save );
	// Entity and output are stored as two symbols; the combined label in the interface description
	// is built from them and never saved here.
	ZeltoCellSaveSymbol( save, kSourceEntity, m_SourceEntity );
	ZeltoCellSaveSymbol( save, kSourceOutput, m_SourceOutput );
	ZeltoCellSaveFullType( save, kExpectedParamType, m_ExpectedParamType );
}

void CZeltoCell_Inflow_EntOutputHandler::LoadMembers( COV3RecordLoader &load )
{
	CZeltoCell_Inflow_BaseEntrypoint::LoadMembers( load );
	ZeltoCellLoadSymbol( load, kSourceEntity, m_SourceEntity );
	ZeltoCellLoadSymbol( load, kSourceOutput, m_SourceOutput );
	// Read with the same full-type helper as a method's return type.
	ZeltoCellLoadFullType( load, kExpectedParamType, m_ExpectedParamType );
}

// ---- Observable variable listener ----

void CZeltoCell_Inflow_ObservableVariableListener::SaveMembers( COV3RecordSaver &save ) const
{
	CZeltoCell_Inflow_BaseEntrypoint::SaveMembers( save );
	// The index is widened to 32 bits for the document, although the load takes it back through a
	// 16-bit helper.
	save.Int32( kBlackboardReference, m_nBlackboardReference );
	// Saved independently of the index: a self reference still needs the index, because the
	// variable's name comes from the blackboard reference.
	save.Bool( kSelfReference, m_bSelfReference );
}

void CZeltoCell_Inflow_ObservableVariableListener::LoadMembers( COV3RecordLoader &load )
{
	CZeltoCell_Inflow_BaseEntrypoint::LoadMembers( load );
	// Unlike the entry chunk, this index is loaded as 16 bits, so it has to lie within -32768 to
	// 32767 to come back unchanged.
	ZeltoCellLoadInt16( load, kBlackboardReference, m_nBlackboardReference.m_Value );
	load.Bool( kSelfReference, m_bSelfReference );
}

// Each cell class in the file has its line here; a new one needs its own too.
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_Inflow_BaseEntrypoint )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_Inflow_Method )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_Inflow_EventHandler )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_Inflow_GraphHook )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_Inflow_EntOutputHandler )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_Inflow_ObservableVariableListener )
