// Test kit: an error listener that records every report it is handed.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kovo0/errorlistener.h"

namespace testkit
{

struct CapturedError
{
	std::string m_Message;
	int m_nSeverity;
	std::string m_SourceFile;
	int m_nLine;
	int m_nColumn;
};

// Records each OnError; records filtered out by the mask (SetMask) land in Ignored() instead.
class ErrorCapture : public IErrorListener
{
public:
	void OnError( const OV3ErrorInfo_t &info ) override { m_Errors.push_back( Capture( info ) ); }
	uint32_t GetListenerMask() override { return m_nMask; }
	void IgnoreNotification( const OV3ErrorInfo_t &info ) override { m_Ignored.push_back( Capture( info ) ); }

	void SetMask( uint32_t nMask ) { m_nMask = nMask; }
	const std::vector<CapturedError> &Errors() const { return m_Errors; }
	const std::vector<CapturedError> &Ignored() const { return m_Ignored; }
	// The one message recorded (empty, and a test failure, when there is not exactly one).
	std::string Only() const
	{
		EXPECT_EQ( m_Errors.size(), 1u );
		return m_Errors.size() == 1 ? m_Errors[ 0 ].m_Message : std::string();
	}
	void Clear()
	{
		m_Errors.clear();
		m_Ignored.clear();
	}

private:
	static CapturedError Capture( const OV3ErrorInfo_t &info )
	{
		return { info.m_Message.Get(), info.m_nSeverity, info.m_SourceFile.Get(), info.m_nLine, info.m_nColumn };
	}

	std::vector<CapturedError> m_Errors;
	std::vector<CapturedError> m_Ignored;
	uint32_t m_nMask = 0xFFFFFFFFu;
};

} // namespace testkit
