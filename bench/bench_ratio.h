// The reporter of benchmark programs that compare runs pairwise: the console output as usual, and the time per
// iteration of each benchmark by name, for the ratios a program prints at its end.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns( const std::vector<Run> &runs ) override
	{
		for ( const Run &run : runs )
		{
			if ( run.run_type == Run::RT_Iteration && !run.error_occurred )
				m_Times[ run.run_name.function_name ] = run.GetAdjustedRealTime();
		}
		benchmark::ConsoleReporter::ReportRuns( runs );
	}

	std::map<std::string, double> m_Times;
};
