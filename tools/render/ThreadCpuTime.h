#pragma once

// CPU time the calling thread has used so far, in seconds: unlike wall time it leaves out what
// other processes on a busy machine take, and unlike the process's time it leaves out other
// threads.
double threadCpuSeconds();
