// The member kinds of cell records beyond the protocol's own (bool, int32, text, nested records), on the member
// kinds of graph-definition records (zelto_system/graphdef/record_transfer.h):
//
//   ZeltoSymbol_t          a text, the empty text when unset (left out when unset under a host's save filter); both
//                          symbols of the pair are made from the text on load
//   16-bit index           an int (sign-extended); read with the 16-bit checked reader (texts parsed, losses
//                          reported)
//   CZeltoValueFullType    its text form, written and read in a nested step; a text that is not a type reads as
//                          ZVAL_VOID
//   ZeltoRegisterMap_t     a nested table of the map's own saver and loader
//   argument list          an array of one table per argument (left out when empty under a host's save filter)
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/utlleanvector.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/zelto_symbol.h"

struct CZeltoRuntimeMethodArg;
struct ZeltoRegisterMap_t;

void ZeltoCellSaveSymbol( COV3RecordSaver &save, const COV3MemberName &name, const ZeltoSymbol_t &symbol );
void ZeltoCellLoadSymbol( COV3RecordLoader &load, const COV3MemberName &name, ZeltoSymbol_t &symbol );

void ZeltoCellLoadInt16( COV3RecordLoader &load, const COV3MemberName &name, int16_t &nValue );

void ZeltoCellSaveFullType( COV3RecordSaver &save, const COV3MemberName &name, const CZeltoValueFullType &type );
void ZeltoCellLoadFullType( COV3RecordLoader &load, const COV3MemberName &name, CZeltoValueFullType &type );

void ZeltoCellSaveRegisterMap( COV3RecordSaver &save, const COV3MemberName &name, const ZeltoRegisterMap_t &map );
void ZeltoCellLoadRegisterMap( COV3RecordLoader &load, const COV3MemberName &name, ZeltoRegisterMap_t &map );

void ZeltoCellSaveMethodArgs( COV3RecordSaver &save, const COV3MemberName &name, const CUtlLeanVector<CZeltoRuntimeMethodArg> &args );
void ZeltoCellLoadMethodArgs( COV3RecordLoader &load, const COV3MemberName &name, CUtlLeanVector<CZeltoRuntimeMethodArg> &args );
