// Typed values in documents: the one document form of every value type, written into and read from the current node
// of a transfer context. Variants, constants, saved variables and registers, blackboard value stores and binding
// defaults all go through here.
//
// Forms (save writes the first, load accepts what the second says; "iface" is a transfer interface of
// value_transfer_interfaces.h, required unless said otherwise: a missing one is reported by the context as
// "Missing required transfer interface: %s", and then save writes nothing and load changes nothing):
//   bool                      bool (13)                          GetBool
//   int, typesafe int         int (20)                           GetInt32Checked
//   float                     double (24)                        GetFloatChecked
//   string, material group    text (26)                          the node's text form
//   vec2, vec3, qangle, vec4  packed float32 array (11)          float-list reader
//   vec3 world-space          iface (optional while the context's flag says so), packed float32 array (11)
//   transform                 packed float32 array of 8 (36)     7 numbers: position, scale 1, rotation; else 8
//                                                                numbers, a scale of 0 becoming 1
//   transform world-space     iface, packed float32 array of 8 (11); load: iface, 8 numbers, no scale rule
//   colour                    packed uint8 array (28) of r g b, or r g b a unless alpha is 255; load: 4 or 3
//                             integers, else opaque black
//   game time                 iface (optional when the time is 0), double (25); without one: null. Load: null is 0,
//                             else iface
//   entity handle             the invalid handle: null; else iface writes the node. Load: iface reads it
//   resource                  its name as text (1); load: empty clears, else iface resolves it
//   resource name             text (2); load: the text, normalised
//   sound event guid          uint (23) of its leading 64-bit number, nested (depth limit); load: the number, the
//                             rest zero
//   sound event name          text (4)
//   entity name               text (6); load: interned
//   opaque and test handles   uint (21); load: null keeps the value, else GetUInt32Checked
//   cursor flow, unknown      nothing
//   variant                   nested variant document [type text, value] (depth limit)
//   schema enum               text: the enumerator name(s) or the decimal value (below)
//   panel handle              uint: 23 for the invalid handle, 27 otherwise; load: int/uint of subtype 27, else
//                             the invalid handle
//   array                     array of the element forms; load: private block resized to the node's count
//   typesafe int64            int (22)                           GetInt64Checked
//   particle handle           uint (27); load: int/uint of subtype 27, else 0
// Type ids outside 0..30 (ZVAL_VOID included) are ignored both ways.
//
// Rules to keep:
//  - one row per type id in the form table (value_document.cpp) drives both directions;
//  - load assigns onto a live value: what a form does not set keeps its old content;
//  - nested forms (variants, sound event guids) push their node and stop at depth 64 with "Stack depth limit hit
//    (%d)"; arrays push their elements without a check (full types nest at most 64 array levels);
//  - an enum value that no enumerator spells (a flags value with a bit no flag covers included) is written as its
//    decimal text, and decimal texts are read back as numbers, so nothing is lost with or without a description.
#pragma once

#include <cstdint>

class CBufferString;
class COV3MemberNameWithStorage;
class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CZeltoValueFullType;
class Orvane3;
struct SchemaEnumeratorInfo_t;
struct SchemaEnumInfo_t;

// Writes the value at pValue (of that type) into the context's current node (an added member, or an element made
// current with PushNode). Failures are reported to the context.
void ZeltoSaveTypedValueToOV3( const CZeltoValueFullType &type, const void *pValue, COV3TransferSaveContext &ctx );

// Reads the context's current node into the live value at pValue (of that type).
void ZeltoLoadTypedValueFromOV3( const CZeltoValueFullType &type, void *pValue, COV3TransferLoadContext &ctx );

// A store of named typed values as ZeltoLoadNamedValuesFromOV3 reads it: m_nCount values, value i named by the text
// of m_pNames[ i ], of type m_pTypes[ i ], at m_pStorage + m_pOffsets[ i ].
struct ZeltoNamedValueStore_t
{
	int32_t m_nCount;
	const COV3MemberNameWithStorage *m_pNames;
	const CZeltoValueFullType *m_pTypes;
	const uint16_t *m_pOffsets;
	void *m_pStorage;
};

// Reads every value of the store from the member of the context's current table that has its name (compared
// case-insensitively). Values without a member, or with a null one, and every value when the current node is no
// table, keep their content. No member name enters the path: errors carry the surrounding path.
void ZeltoLoadNamedValuesFromOV3( const ZeltoNamedValueStore_t &store, COV3TransferLoadContext &ctx );

// The nested writer of sound event guids: a null pValue makes pNode null; otherwise the node is entered (depth limit)
// and becomes a uint (23) of the value's leading 64-bit number; a failed context leaves it null.
void ZeltoSaveSndEvtGuidToOV3( COV3TransferSaveContext &ctx, const void *pValue, Orvane3 *pNode );

// ---- Schema enums ----

// True when the first enumerator's value has more bits set than the second's: the order in which the flags writer
// tries flags of enums with overlapping bits.
bool ZeltoCompareEnumeratorsByBitCount( const SchemaEnumeratorInfo_t &a, const SchemaEnumeratorInfo_t &b );

// The document text of an enum value into text. pEnum null (no description) or not a flags enum: the name of the
// first enumerator of the value, or the decimal value when it has none or no name. A flags enum: the empty text for
// 0; else the names of the flags that make up the value joined by "|" (enumerators marked "MEnumeratorIsNotAFlag"
// and nameless ones never count; with "MEnumFlagsWithOverlappingBits" on the enum, flags with more bits are tried
// first), or the decimal value when the flags do not make up the whole value.
void ZeltoFormatSchemaEnumDocumentText( const SchemaEnumInfo_t *pEnum, int64_t nValue, CBufferString &text );

// Reads a document text into *pValue: null or empty gives 0; a number text its number; otherwise, without a
// description 0, for a flags enum the "|"-joined names (ZeltoParseSchemaEnumFlagsText: no name matching leaves
// *pValue as it is), else the value of the enumerator of exactly that name, 0 when there is none.
void ZeltoReadSchemaEnumDocumentText( const SchemaEnumInfo_t *pEnum, const char *pText, int64_t *pValue );

// The description of a schema enum full type in the module's schema type scope (found by its name, an absent name as
// the empty text), or null.
const SchemaEnumInfo_t *ZeltoFindSchemaEnumOfType( const CZeltoValueFullType &type );
