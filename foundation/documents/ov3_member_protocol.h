// The member protocol: how a record is written to and read from a document member by member.
//
// A saver writes into the save context's current node (a table), one member line each, in declaration order:
//
//   void CFoo::SaveToOV3( COV3TransferSaveContext &ctx ) const
//   {
//       COV3RecordSaver save( ctx );
//       save.Int32( OV3_MEMBER_NAME( "m_nCount" ), m_nCount );
//       save.String( OV3_MEMBER_NAME( "m_Name" ), m_Name );
//       save.Record( OV3_MEMBER_NAME( "m_Target" ), m_Target, &CBar::SaveToOV3 );
//   }
//
// and a loader reads them back in the same order, from the document or else from the class defaults (the document a
// default-constructed object saves, built once per class):
//
//   void CFoo::LoadFromOV3( COV3TransferLoadContext &ctx )
//   {
//       COV3RecordLoader load( ctx, OV3GetClassDefaults<CFoo>() );
//       load.Int32( OV3_MEMBER_NAME( "m_nCount" ), m_nCount );
//       load.String( OV3_MEMBER_NAME( "m_Name" ), m_Name );
//       load.Record( OV3_MEMBER_NAME( "m_Target" ), m_Target, &CBar::LoadFromOV3 );
//   }
//
// Member kinds of other layers plug in with COV3RecordSaver::Allows / Context() on the save side and
// COV3RecordLoader::Member (a conversion node -> value) or Nested on the load side.
//
// Rules to keep:
//  - savers write every member and compare nothing with the class defaults. Only a host's save filter changes that:
//    it is asked once before every member (a veto leaves the member out), and under a filter that allows, empty
//    values (null or empty texts, unset names, null documents and handles, empty vectors) are left out too; numbers,
//    bools and nested records are written;
//  - a member written twice reports "Double-save to Member '%s'" (the save fails) and the later value wins;
//  - nested records: the node is prepared, pushed, written only below depth 64 ("Stack depth limit hit (%d)"
//    otherwise) and popped on every path; a nested node ends null once the context has failed, by this write or
//    any earlier one;
//  - a member's name is on the load path only while a member found in the document is converted; values taken from
//    the class defaults or the global null node push nothing;
//  - class defaults are built once (thread-safe), never change afterwards and are shared by every load; their arena
//    is purged at exit. A failed build leaves a null document: every lookup then reads the global null node.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/utlstring.h"

// The host's optional save filter of a save context.
class COV3SaveFilter
{
public:
	// True to veto writing the next member (the question names no member).
	virtual bool VetoSave() = 0;

protected:
	~COV3SaveFilter() = default;
};

// The member every polymorphic class node holds: the object's class name.
#define OV3_CLASS_MEMBER_NAME "_class"
constexpr COV3MemberName g_OV3ClassMemberName = OV3_MEMBER_NAME( OV3_CLASS_MEMBER_NAME );

// Modes of OV3MakeClassNode.
enum OV3ClassNodeMode_t : int32_t
{
	OV3_CLASS_NODE_WITH_NAME = 2, // an empty table holding "_class" (what generated savers pass)
	OV3_CLASS_NODE_NULL = 3,      // a null node
	// any other mode: an empty table
};

// Makes pNode the node of a polymorphic object (see the modes); the class name is stored as a text of subtype 26
// (null: ""). Always true.
bool OV3MakeClassNode( Orvane3 *pNode, int32_t nMode, const char *pClassName );

// The class-defaults pair of a class: the defaults table and the annotation node (null in every pair the module
// builds). The empty pair {null, null} stands for no defaults.
struct COV3ClassDefaults
{
	Orvane3 *m_pDefaults = nullptr;
	Orvane3 *m_pAnnotation = nullptr;

	// The defaults' member of that name, or null (also for a defaults node that is not a table).
	static Orvane3 *FindMember( const COV3ClassDefaults &defaults, const COV3MemberName &name );
};

// ---- Generic members ----

// The node a member is read from: the current table's member (bFound, its name pushed on the path: pop it after
// reading); else null when the context keeps absent members; else the defaults' member or the global null node.
Orvane3 *OV3FindMemberOrDefault( COV3TransferLoadContext &ctx, const COV3MemberName &name, uint32_t &nHint, const COV3ClassDefaults &defaults,
	bool &bFound );

// Reads one member with convert( ctx, const Orvane3 &node, T &out ), by the lookup above; a kept absent member
// leaves out unchanged.
template <typename T, typename Convert>
void OV3LoadMember( COV3TransferLoadContext &ctx, const COV3MemberName &name, uint32_t &nHint, T &out, const COV3ClassDefaults &defaults,
	Convert &&convert )
{
	bool bFound = false;
	const Orvane3 *pNode = OV3FindMemberOrDefault( ctx, name, nHint, defaults, bFound );
	if ( !pNode )
		return;
	std::invoke( convert, ctx, *pNode, out );
	if ( bFound )
		ctx.PopPath();
}

// ---- Nested records ----

// Node preparations of nested writers.
inline void OV3PrepareEmptyTable( Orvane3 *pNode ) { pNode->MakeEmptyTable(); }
inline void OV3PrepareNull( Orvane3 *pNode ) { pNode->SetNull(); }

// Writes one nested object into pNode (a member node or an array element): a null object makes the node null;
// otherwise prepare( pNode ), push, writer( object, ctx ) below depth 64, pop; a failed context leaves the node null.
// The typed nested writer of a type is one call:
//   OV3SaveNested( ctx, pConnection, pNode, OV3PrepareEmptyTable, &CZelto_OutflowConnection::SaveToOV3 );
template <typename T, typename Prepare, typename Writer>
void OV3SaveNested( COV3TransferSaveContext &ctx, const T *pObject, Orvane3 *pNode, Prepare &&prepare, Writer &&writer )
{
	if ( !pObject )
	{
		pNode->SetNull();
		return;
	}
	std::invoke( prepare, pNode );
	ctx.PushNode( pNode );
	if ( ctx.CheckDepthLimit() )
		std::invoke( writer, *pObject, ctx );
	ctx.PopNode();
	if ( !ctx.IsOk() )
		pNode->SetNull();
}

// AddMember, then OV3SaveNested into the member node.
template <typename T, typename Prepare, typename Writer>
void OV3AddMemberNested( COV3TransferSaveContext &ctx, const COV3MemberName &name, const T *pObject, Prepare &&prepare, Writer &&writer )
{
	OV3SaveNested( ctx, pObject, ctx.AddMember( name ), std::forward<Prepare>( prepare ), std::forward<Writer>( writer ) );
}

// Reads one nested object from pNode: push, reader( object, ctx ) below depth 64 (the object keeps what it had
// otherwise), pop.
template <typename T, typename Reader> void OV3LoadNested( COV3TransferLoadContext &ctx, Orvane3 *pNode, T &object, Reader &&reader )
{
	ctx.PushNode( pNode );
	if ( ctx.CheckDepthLimit() )
		std::invoke( reader, object, ctx );
	ctx.PopNode();
}

// Reads a nested member: the member's node (its name on the path), else the defaults' node or the global null node
// (the object's reader then applies its own fallbacks), nothing at all when the context keeps absent members.
template <typename T, typename Reader>
void OV3LoadMemberNested( COV3TransferLoadContext &ctx, const COV3MemberName &name, uint32_t &nHint, T &object, const COV3ClassDefaults &defaults,
	Reader &&reader )
{
	bool bFound = false;
	Orvane3 *pNode = OV3FindMemberOrDefault( ctx, name, nHint, defaults, bFound );
	if ( !pNode )
		return;
	OV3LoadNested( ctx, pNode, object, std::forward<Reader>( reader ) );
	if ( bFound )
		ctx.PopPath();
}

// Reads element i of an array node as a nested object, with "[i]" on the path; an element the array lacks reads as
// the global null node.
template <typename T, typename Reader> void OV3LoadNestedElement( COV3TransferLoadContext &ctx, Orvane3 *pArray, int32_t i, T &object, Reader &&reader )
{
	Orvane3 *pElement = pArray ? pArray->GetArrayElement( i ) : nullptr;
	ctx.PushArrayIndex( i );
	OV3LoadNested( ctx, pElement ? pElement : &Orvane3::GlobalNull, object, std::forward<Reader>( reader ) );
	ctx.PopPath();
}

// Runs fn() with pNode as the current node of a save or load context: pushed, fn called below depth 64 only
// ("Stack depth limit hit (%d)" otherwise), popped on every path. For nested documents that are not one object.
template <typename Context, typename Fn> void OV3WithCurrentNode( Context &ctx, Orvane3 *pNode, Fn &&fn )
{
	ctx.PushNode( pNode );
	if ( ctx.CheckDepthLimit() )
		std::invoke( fn );
	ctx.PopNode();
}

// Runs fn( node ) with the current table's member of that name (its name on the path meanwhile), or with the global
// null node when there is none; a current node that is neither null nor a table is reported as FindMember does.
template <typename Fn> void OV3WithMember( COV3TransferLoadContext &ctx, const COV3MemberName &name, Fn &&fn )
{
	uint32_t nHint = 0;
	Orvane3 *pMember = ctx.FindMember( name, nHint );
	if ( pMember )
		ctx.PushMemberName( name );
	std::invoke( fn, pMember ? pMember : &Orvane3::GlobalNull );
	if ( pMember )
		ctx.PopPath();
}

// ---- Record savers and loaders ----

// The member lines of a saver (see the top of this file).
class COV3RecordSaver
{
public:
	explicit COV3RecordSaver( COV3TransferSaveContext &ctx ) : m_Context( ctx ) {}

	// Whether the next member is written: always without a save filter; with one, when it does not veto (it is
	// asked exactly once) and the value is not empty. Member kinds of other layers ask this, then write.
	bool Allows( bool bEmpty = false ) const;

	void Bool( const COV3MemberName &name, bool bValue )
	{
		if ( Allows() )
			m_Context.AddMemberBool( name, bValue );
	}
	void Int32( const COV3MemberName &name, int32_t nValue )
	{
		if ( Allows() )
			m_Context.AddMemberInt32( name, nValue );
	}
	void Float( const COV3MemberName &name, float flValue )
	{
		if ( Allows() )
			m_Context.AddMemberFloat( name, flValue );
	}
	void String( const COV3MemberName &name, const char *pText )
	{
		if ( Allows( !pText || !*pText ) )
			m_Context.AddMemberString( name, pText );
	}
	void String( const COV3MemberName &name, const CUtlString &text ) { String( name, text.Get() ); }
	// A nested object (null: a null member) in a node made by prepare.
	template <typename T, typename Prepare, typename Writer> void Nested( const COV3MemberName &name, const T *pObject, Prepare &&prepare, Writer &&writer )
	{
		if ( Allows() )
			OV3AddMemberNested( m_Context, name, pObject, std::forward<Prepare>( prepare ), std::forward<Writer>( writer ) );
	}
	// A nested record in an empty table.
	template <typename T, typename Writer> void Record( const COV3MemberName &name, const T &object, Writer &&writer )
	{
		Nested( name, &object, OV3PrepareEmptyTable, std::forward<Writer>( writer ) );
	}

	COV3TransferSaveContext &Context() const { return m_Context; }

private:
	COV3TransferSaveContext &m_Context;
};

// The member lines of a loader: one position hint carried from member to member, and the class defaults.
class COV3RecordLoader
{
public:
	COV3RecordLoader( COV3TransferLoadContext &ctx, const COV3ClassDefaults &defaults ) : m_Context( ctx ), m_Defaults( defaults ) {}

	void Bool( const COV3MemberName &name, bool &bOut ) { m_Context.LoadMemberBool( name, m_nHint, bOut, m_Defaults ); }
	void Int32( const COV3MemberName &name, int32_t &nOut ) { m_Context.LoadMemberInt32( name, m_nHint, nOut, m_Defaults ); }
	void Float( const COV3MemberName &name, float &flOut ) { m_Context.LoadMemberFloat( name, m_nHint, flOut, m_Defaults ); }
	void String( const COV3MemberName &name, CUtlString &out ) { m_Context.LoadMemberString( name, m_nHint, out, m_Defaults ); }
	// A member of another kind: convert( ctx, const Orvane3 &node, T &out ).
	template <typename T, typename Convert> void Member( const COV3MemberName &name, T &out, Convert &&convert )
	{
		OV3LoadMember( m_Context, name, m_nHint, out, m_Defaults, std::forward<Convert>( convert ) );
	}
	// A nested object: reader( object, ctx ) with the member's node current.
	template <typename T, typename Reader> void Nested( const COV3MemberName &name, T &object, Reader &&reader )
	{
		OV3LoadMemberNested( m_Context, name, m_nHint, object, m_Defaults, std::forward<Reader>( reader ) );
	}
	template <typename T, typename Reader> void Record( const COV3MemberName &name, T &object, Reader &&reader )
	{
		Nested( name, object, std::forward<Reader>( reader ) );
	}

	COV3TransferLoadContext &Context() const { return m_Context; }
	const COV3ClassDefaults &Defaults() const { return m_Defaults; }
	uint32_t &Hint() { return m_nHint; }

private:
	COV3TransferLoadContext &m_Context;
	COV3ClassDefaults m_Defaults;
	uint32_t m_nHint = 0;
};

// ---- Class defaults ----

// The defaults document of one class: its own arena (purged when the document dies at exit), the annotation node
// and the pair handed to loaders. build( root ) writes the document.
class COV3ClassDefaultsDocument
{
public:
	template <typename Build> explicit COV3ClassDefaultsDocument( Build &&build )
	{
		m_Annotation.InitNull();
		Orvane3 *pRoot = m_Arena.Root();
		std::invoke( build, pRoot );
		m_Pair.m_pDefaults = pRoot;
		m_Pair.m_pAnnotation = &m_Annotation;
	}
	~COV3ClassDefaultsDocument() { m_Annotation.ReleaseValue( OV3_RELEASE_FULL ); }
	COV3ClassDefaultsDocument( const COV3ClassDefaultsDocument & ) = delete;
	COV3ClassDefaultsDocument &operator=( const COV3ClassDefaultsDocument & ) = delete;

	const COV3ClassDefaults &Get() const { return m_Pair; }

private:
	COV3Arena m_Arena;
	Orvane3 m_Annotation;
	COV3ClassDefaults m_Pair;
};

// Writes a default-constructed T into root as a nested record (prepared by prepare( root, object )) with a fresh
// save context that has no filter; a failed save leaves the root null.
template <typename T, typename Prepare, typename Writer> void OV3BuildClassDefaults( Orvane3 *pRoot, Prepare &&prepare, Writer &&writer )
{
	T instance{};
	COV3TransferSaveContext ctx;
	OV3SaveNested(
		ctx, &instance, pRoot, [ & ]( Orvane3 *pNode ) { std::invoke( prepare, pNode, instance ); }, std::forward<Writer>( writer ) );
}

// The class defaults of a record class T (an empty table filled by pfnWriter: void (const T &, save context &) or a
// member function), built on the first request.
template <typename T, auto pfnWriter = &T::SaveToOV3> const COV3ClassDefaults &OV3GetClassDefaults()
{
	static const COV3ClassDefaultsDocument s_Document( []( Orvane3 *pRoot ) {
		OV3BuildClassDefaults<T>( pRoot, []( Orvane3 *pNode, const T & ) { OV3PrepareEmptyTable( pNode ); }, pfnWriter );
	} );
	return s_Document.Get();
}

// The same for a class saved polymorphically: the root is the class node of the instance's GetClassName().
template <typename T, auto pfnWriter = &T::SaveToOV3> const COV3ClassDefaults &OV3GetPolymorphicClassDefaults()
{
	static const COV3ClassDefaultsDocument s_Document( []( Orvane3 *pRoot ) {
		OV3BuildClassDefaults<T>(
			pRoot, []( Orvane3 *pNode, const T &instance ) { OV3MakeClassNode( pNode, OV3_CLASS_NODE_WITH_NAME, instance.GetClassName() ); },
			pfnWriter );
	} );
	return s_Document.Get();
}
