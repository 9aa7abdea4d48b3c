// The host's own domain: what an engine adds to the module to run graphs. The host knows the base domain only: its
// instances run graphs written for "BaseDomain" (every domain's graphs may use what the base domain offers).
//
// Rules to keep:
//  - command-line arguments are parsed by the method's parameter types, strictly: a text that is not wholly a value
//    of the type is refused with the parameter's name and type, nothing is called;
//  - a call runs synchronously on one cursor; a cursor that waits cannot be waited for here and counts as a failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseZeltoGraphInstance;
class CZeltoArgumentFrame;
class CZeltoCell_Inflow_Method;
class CZeltoGraphDef;
class CZeltoVariant;
class IZeltoSystem;
struct ResourceBinding_t;

// What one method call gave: the result's text (empty for a method without result), or the reason it failed.
struct HostCallResult_t
{
	bool m_bSucceeded = false;
	bool m_bHasResult = false;
	std::string m_Result;
	std::string m_Error;
};

// A new instance object of the definition's domain (the module's when a loader makes them, else the host's base
// domain), not initialised; null with the reason when the host cannot make one.
std::unique_ptr<CBaseZeltoGraphInstance> HostMakeInstance( IZeltoSystem &system, const CZeltoGraphDef &def, std::string &error );
// Initialises it over the loaded resource under a new id; false with the reason.
bool HostInitInstance( IZeltoSystem &system, CBaseZeltoGraphInstance &instance, ResourceBinding_t &resource, std::string &error );

// Creates an instance of the definition's domain over the loaded resource, calls the method with the texts as its
// arguments and ends the instance again.
HostCallResult_t HostCallMethod( IZeltoSystem &system, ResourceBinding_t &resource, const std::string &methodName,
	const std::vector<std::string> &arguments );

// The method of that name with the texts parsed into the frame as its arguments; null with the reason in error when
// there is no such method or the arguments do not fit it.
const CZeltoCell_Inflow_Method *HostPrepareMethodCall( const CZeltoGraphDef &def, const std::string &methodName, const std::vector<std::string> &arguments,
	CZeltoArgumentFrame &frame, std::string &error );
// The whole text as a 32-bit int (decimal, or hexadecimal after "0x"; no blanks); false when it is not one, with the
// reason when it is a number out of range.
bool HostParseInt32( const std::string &text, int32_t &nOut, std::string &reason );
// A value as the host prints it: its one-line document text, with floats (and float components) in the shortest
// text that reads back to the same bits.
std::string HostValueText( const CZeltoVariant &value );
