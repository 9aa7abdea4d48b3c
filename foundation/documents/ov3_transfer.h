// Document transfer contexts: what saving and loading a class through a document needs besides the document itself.
//
// IErrorListener -> COV3TransferContextBase -> COV3TransferSaveContext / COV3TransferLoadContext. A context lives on
// the stack for one save or load call tree:
//  - the node being written or read (the top of the node stack) and the stack of enclosing nodes; the stack count is
//    the nesting depth, and nested records are transferred only below OV3_TRANSFER_MAX_DEPTH (64): whoever descends
//    pushes the nested node, asks CheckDepthLimit() (which reports "Stack depth limit hit (%d)" at 64 and more) and
//    pops the node again in every case. The top-level caller pushes the root itself and counts as depth 1;
//  - on the load side the member path (member names, array indices, tokens, texts such as "<map_key>") leading to
//    the current node, shown in front of every error;
//  - named transfer interfaces through which the host converts values only it understands, found by the name's
//    token (required ones report "Missing required transfer interface: %s" when absent);
//  - the collected error text, one line per error ("file(line,column)|path: message", parts omitted when absent),
//    and the ok flag: an error of severity 2 clears it for good; other severities only add their line. Past
//    OV3_TRANSFER_MAX_ERROR_LINES lines, errors are counted in one closing line instead.
// Errors never stop a transfer: the caller checks IsOk() once at the end and reports GetErrorText().
//
// Rules to keep:
//  - the virtual slots are IErrorListener's, in its order; the contexts have no virtual destructor;
//  - every PushNode has its PopNode and every path push its PopPath on every path, errors included;
//  - path entries point at texts that outlive the transfer (member name texts, literals); they become text only
//    when an error is reported;
//  - the interface vectors keep 16 entries inline: registering the usual handful allocates nothing.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "foundation/documents/ov3_node.h"
#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"
#include "kovo0/errorlistener.h"
#include "kovo0/kovo0_base.h"

class COV3SaveFilter;
class CUtlScratchMemoryPool;
struct COV3ClassDefaults;

// True when pFilter is null or does not veto the next member (foundation/documents/ov3_member_protocol.h).
bool OV3MemberFilterAllowsSave( COV3SaveFilter *pFilter );

constexpr int OV3_TRANSFER_MAX_DEPTH = 64;
// A context keeps the text of this many errors; for any further ones one last line gives their count (a bad
// document can hold errors by the hundred thousand).
constexpr uint32_t OV3_TRANSFER_MAX_ERROR_LINES = 100;
// Path entries tell texts from indices and tokens by the upper 32 bits, which no user-space pointer has set.
static_assert( sizeof( void * ) == 8 );

// Names under which hosts and the module register transfer interfaces (their tokens are the keys).
#define OV3_TRANSFER_INTERFACE_GAMETIME_SAVE "IOV3TransferInterface_GameTime_Save"
#define OV3_TRANSFER_INTERFACE_GAMETIME_LOAD "IOV3TransferInterface_GameTime_Load"
#define OV3_TRANSFER_INTERFACE_EHANDLE_SAVE "IOV3TransferInterface_EHandle_Save"
#define OV3_TRANSFER_INTERFACE_EHANDLE_LOAD "IOV3TransferInterface_EHandle_Load"
#define OV3_TRANSFER_INTERFACE_WORLDSPACE_SAVE "IOV3TransferInterface_Worldspace_Save"
#define OV3_TRANSFER_INTERFACE_WORLDSPACE_LOAD "IOV3TransferInterface_Worldspace_Load"
#define OV3_TRANSFER_INTERFACE_RESOURCE_LOAD "IOV3TransferInterface_ResourceLoad"
#define OV3_TRANSFER_INTERFACE_RESOURCE_SAVE "IOV3TransferInterface_ResourceSave"
#define OV3_TRANSFER_INTERFACE_INSTANCE_SAVE "IZeltoInstanceSaveAPI"
#define OV3_TRANSFER_INTERFACE_INSTANCE_LOAD "IZeltoInstanceLoadAPI"

// Path texts pushed while the key or the value of a map entry is read.
#define OV3_PATH_MAP_KEY "<map_key>"
#define OV3_PATH_MAP_VALUE "<map_value>"

class COV3TransferContextBase : public IErrorListener
{
public:
	// ---- IErrorListener (slots 0 to 5) ----

	// Appends one line for the record: "\n" after an earlier line, the location prefix (FormatErrorLocation with
	// ": "), the message; trailing "\t\r\n " of the whole text are trimmed. Severity 2 clears the ok flag.
	void OnError( const OV3ErrorInfo_t &info ) override;
	// Slot 1 keeps the listener's location format: file, "(line)" or "(line,column)", "|" and the member path.
	// Slot 2: the context's source name (the file of records that name none).
	const char *GetSourceName( const OV3ErrorInfo_t &info ) override;
	// Slots 3 to 5 keep the listener's defaults here: no member path, every severity wanted, nothing ignored.

	// ---- Errors ----

	// Reports a printf-formatted error: severity 2, no file, line 0, column 0, through OnError.
	void ReportError( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );
	void ReportErrorDup( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );
	void ReportErrorV( const char *pFormat, va_list args );

	// 1 until an error of severity 2 was reported; never set back.
	bool IsOk() const { return m_bOk != 0; }
	// Every error so far, one line each ("" when none).
	const CBufferString &GetErrorText() const { return m_ErrorText; }
	const char *GetErrorString() const { return m_ErrorText.Get(); }

	// The file named in error lines whose record names none (the empty text: none). The text must outlive the
	// context.
	void SetSourceName( const char *pSourceName ) { m_pSourceName = pSourceName ? pSourceName : ""; }
	const char *SourceName() const { return m_pSourceName; }

	// ---- Transfer interfaces ----

	// Registers pInterface under the token of name. A second registration of a token is kept behind the first and
	// never found.
	void AddTransferInterface( const COV3MemberName &name, void *pInterface );
	// The interface registered under name's token, or null. A missing interface that is not optional reports
	// "Missing required transfer interface: %s" with the name (clearing the ok flag).
	void *GetTransferInterface( const COV3MemberName &name, bool bOptional );
	template <typename T> T *GetTransferInterface( const COV3MemberName &name, bool bOptional )
	{
		return static_cast<T *>( GetTransferInterface( name, bOptional ) );
	}
	int GetTransferInterfaceCount() const { return m_InterfaceKeys.Count(); }

	// ---- External owner ----

	// An object the host installs to say the transfer is its own (null in every context the module creates). Loaders
	// and savers of host-specific values behave differently with one (for example: definition references always go
	// through the host's resource interfaces, and loads keep absent members unchanged as with the no-defaults flag).
	void SetOwnerObject( void *pOwner ) { m_pOwnerObject = pOwner; }
	void *GetOwnerObject() const { return m_pOwnerObject; }
	bool HasOwnerObject() const { return m_pOwnerObject != nullptr; }

	// Fields, in this order.
	uint32_t m_bOk;
	CBufferString m_ErrorText;
	const char *m_pSourceName;
	CUtlVectorFixedGrowable<uint32_t, 16> m_InterfaceKeys;
	CUtlVectorFixedGrowable<void *, 16> m_InterfacePointers;
	void *m_pOwnerObject;
	// The error cap: lines written, errors past the cap, and the length of the text before the closing count line.
	uint32_t m_nErrorLines;
	uint32_t m_nErrorsNotShown;
	uint32_t m_nShownErrorTextLength;

protected:
	COV3TransferContextBase();
	~COV3TransferContextBase() = default;
	COV3TransferContextBase( const COV3TransferContextBase & ) = delete;
	COV3TransferContextBase &operator=( const COV3TransferContextBase & ) = delete;

	// The depth check of nested records (see the top of this file).
	bool CheckDepthLimit( int nDepth );
};

// The context of a save: the current node is the table being written.
class COV3TransferSaveContext : public COV3TransferContextBase
{
public:
	COV3TransferSaveContext();
	~COV3TransferSaveContext() = default;

	// Same as ReportError, through this context's own OnError.
	void ReportErrorDirect( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );

	// Makes pNode current and pushes it (the depth grows by one).
	void PushNode( Orvane3 *pNode );
	// Drops the top node; the new top (null at the bottom) becomes current. Returns the new depth.
	int PopNode();
	Orvane3 *GetCurrentNode() const { return m_pCurrentNode; }
	int GetDepth() const { return m_NodeStack.Count(); }
	// True below depth 64; at 64 and more reports "Stack depth limit hit (%d)" with the depth and returns false.
	bool CheckDepthLimit() { return COV3TransferContextBase::CheckDepthLimit( GetDepth() ); }

	// Writers of array members add the scratch bytes loading them will need; nothing in the module reads it.
	void AddScratchBytes( uint64_t nBytes ) { m_nScratchTotal += nBytes; }
	uint64_t GetScratchTotal() const { return m_nScratchTotal; }

	COV3SaveFilter *GetSaveFilter() const { return m_pSaveFilter; }
	void SetSaveFilter( COV3SaveFilter *pFilter ) { m_pSaveFilter = pFilter; }

	// ---- Member protocol (foundation/documents/ov3_member_protocol.h) ----

	// Before a name member: true without a save filter; with one, when it allows the member and the object's
	// second 64-bit word (the case-insensitive symbol of a name) is set. It asks the filter as COV3RecordSaver::Allows
	// does: ask one of them per member.
	template <typename T> bool ShouldSaveObject( const T &member )
	{
		static_assert( sizeof( T ) >= 16, "the object's second word is read" );
		uint64_t nSecondWord;
		memcpy( &nSecondWord, reinterpret_cast<const char *>( &member ) + 8, sizeof( nSecondWord ) );
		return !m_pSaveFilter || ( OV3MemberFilterAllowsSave( m_pSaveFilter ) && nSecondWord != 0 );
	}
	// The node to write the member's value into, a new null member of the current node (which becomes a table
	// first). A member the table already holds reports "Double-save to Member '%s'" and comes back unchanged.
	Orvane3 *AddMember( const COV3MemberName &name );
	Orvane3 *AddMemberDup( const COV3MemberName &name ) { return AddMember( name ); }
	Orvane3 *AddMemberDirect( const COV3MemberName &name ) { return AddMember( name ); }
	// AddMember, then the value: bool (13), int (20), a float widened to double (24), a text (26; null: "").
	void AddMemberBool( const COV3MemberName &name, bool bValue );
	void AddMemberInt32( const COV3MemberName &name, int32_t nValue );
	void AddMemberInt32Direct( const COV3MemberName &name, int32_t nValue ) { AddMemberInt32( name, nValue ); }
	void AddMemberInt32ByValue( const COV3MemberName &name, int32_t nValue ) { AddMemberInt32( name, nValue ); }
	void AddMemberFloat( const COV3MemberName &name, float flValue );
	void AddMemberString( const COV3MemberName &name, const char *pText );
	void AddMemberString( const COV3MemberName &name, const CUtlString &text );
	void AddMemberStringDirect( const COV3MemberName &name, const char *pText ) { AddMemberString( name, pText ); }
	void AddMemberStringDirect( const COV3MemberName &name, const CUtlString &text ) { AddMemberString( name, text ); }

	// Fields, in this order.
	uint64_t m_nScratchTotal;
	Orvane3 *m_pCurrentNode;
	CUtlLeanVector<Orvane3 *> m_NodeStack;
	uint8_t m_bWorldspaceInterfaceOptional; // 1: the typed value writer asks for the world-space interface as optional
	COV3SaveFilter *m_pSaveFilter;
};

// The context of a load: the current node is the table being read; the member path says where it lies.
class COV3TransferLoadContext : public COV3TransferContextBase
{
public:
	// Path entries: a pointer to a text, or one of these in the upper 32 bits with the value in the lower 32.
	static constexpr uint64_t PATH_ARRAY_INDEX = 0xFFFFFFF0ull << 32;
	static constexpr uint64_t PATH_TOKEN = 0xFFFFFFF1ull << 32;
	static constexpr uint64_t PATH_KIND_MASK = 0xFFFFFFFFull << 32;

	COV3TransferLoadContext();
	~COV3TransferLoadContext() = default;

	// Appends the member path: "[%u]" for an index, "{0x%x}" for a token, a text with "." in front unless it is the
	// bottom entry ("m_Chunks[2].m_Instructions[5]"). True when anything was appended.
	bool AppendMemberPath( CBufferString &text ) override;

	// Same as ReportError, through this context's own OnError.
	void ReportErrorDirect( const char *pFormat, ... ) KOVO0_PRINTF_FORMAT( 2, 3 );

	void PushNode( Orvane3 *pNode );
	int PopNode();
	Orvane3 *GetCurrentNode() const { return m_pCurrentNode; }
	int GetDepth() const { return m_NodeStack.Count(); }
	bool CheckDepthLimit() { return COV3TransferContextBase::CheckDepthLimit( GetDepth() ); }

	// The name's text; a name without text by its token ("{0x%x}"), or "<empty member name>" with token 0.
	void PushMemberName( const COV3MemberName &name );
	void PushArrayIndex( int32_t nIndex );
	// A text entry (OV3_PATH_MAP_KEY, OV3_PATH_MAP_VALUE, ...); the text must outlive the entry.
	void PushPathText( const char *pText );
	// Removes the last path entry.
	void PopPath();
	int GetPathDepth() const { return m_PathStack.Count(); }

	// Absent members keep the destination's value instead of taking the class defaults (also with an owner object).
	bool KeepsAbsentMembers() const { return m_bNoDefaults != 0 || HasOwnerObject(); }

	// ---- Member protocol (foundation/documents/ov3_member_protocol.h) ----

	// The member of the current table, or null: silently for a null current node; a current node of another type
	// reports "Class data is a '%s', not a table\n" with its basic type name. nHint: the position hint.
	Orvane3 *FindMember( const COV3MemberName &name, uint32_t &nHint );
	Orvane3 *FindMemberDirect( const COV3MemberName &name, uint32_t &nHint ) { return FindMember( name, nHint ); }
	Orvane3 *FindMemberViaBase( const COV3MemberName &name, uint32_t &nHint ) { return FindMember( name, nHint ); }
	// One member into out: the document's member (its name on the path while it is converted), else, unless absent
	// members are kept, the class defaults' member or the global null node. Conversion problems are reported to
	// the context: GetBool (none), GetInt32Checked, GetFloatChecked, the text form (ToUtlString).
	void LoadMemberBool( const COV3MemberName &name, uint32_t &nHint, bool &bOut, const COV3ClassDefaults &defaults );
	void LoadMemberInt32( const COV3MemberName &name, uint32_t &nHint, int32_t &nOut, const COV3ClassDefaults &defaults );
	void LoadMemberFloat( const COV3MemberName &name, uint32_t &nHint, float &flOut, const COV3ClassDefaults &defaults );
	void LoadMemberString( const COV3MemberName &name, uint32_t &nHint, CUtlString &out, const COV3ClassDefaults &defaults );

	// Fields, in this order.
	CUtlScratchMemoryPool *m_pScratchPool; // array loaders take storage from it when set
	Orvane3 *m_pCurrentNode;
	CUtlLeanVector<Orvane3 *> m_NodeStack;
	uint8_t m_bNoDefaults;
	CUtlLeanVector<uint64_t> m_PathStack;
};
