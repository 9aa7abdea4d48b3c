// Running a graph of a test domain from the command line: the host makes a test-domain instance on the explicitly
// stepped clock, calls a method, fires the domain's events or the graph's hooks, steps the clock frame by frame, and
// prints every tracepoint (public outputs among them) as it is recorded.
//
// Rules to keep:
//  - what the command line asks is checked before the module starts: a wrong --fire is a usage error;
//  - the steps run in a fixed order: the method, then each --fire in its order, then the frames (until the checkpoint
//    waited for, when there is one);
//  - printed texts come from the graph: bytes that would act on a terminal are shown escaped.
#pragma once

#include <string>
#include <vector>

class CTestScriptManager;
class CZeltoGraphDef;
class IZeltoSystem;
struct ResourceBinding_t;

// One --fire: an event of the test domain (with its int, for the events that take one) or a graph hook by name.
struct HostFire_t
{
	enum Kind_t
	{
		HANDLE_INT,
		GENERATE_INT,
		GENERATE_VECTOR,
		GENERATE_INT_WITH_RESULT,
		HOOK,
	} m_nKind = HOOK;
	std::string m_Name;  // the hook's name, or the event's short name
	int32_t m_nValue = 0;
};

// What a run of a test-domain graph does after its method.
struct HostTestDomainSteps_t
{
	std::vector<HostFire_t> m_Fires;
	int m_nFrames = 0;
	double m_flFrameSeconds = 0.25;
	// Empty: every frame runs. Otherwise the frames stop once a graph reached this checkpoint, and a run that does not
	// reach it fails.
	std::string m_UntilCheckpoint;

	bool IsEmpty() const { return m_Fires.empty() && m_nFrames == 0 && m_UntilCheckpoint.empty(); }
};

// A --fire text ("HandleInt=5", "GenerateVector", "MyHook"); false with the reason when it is not one.
bool HostParseFire( const std::string &text, HostFire_t &fire, std::string &error );
// Whether the definition's domain is one whose instances the system makes for tests.
bool HostIsTestDomainGraph( const CZeltoGraphDef &def );
// Runs the graph (the method when named, with the texts as its arguments, then the steps) and prints on stdout, the
// checkpoints its graphs reach (the test-script manager the module was given) among the tracepoints; false with the
// reason when the instance, the method or a hook cannot be had, or the checkpoint waited for is not reached.
bool HostRunTestDomain( IZeltoSystem &system, ResourceBinding_t &resource, const std::string &methodName, const std::vector<std::string> &arguments,
	const HostTestDomainSteps_t &steps, CTestScriptManager &checkpoints, std::string &error );
