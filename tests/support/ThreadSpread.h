#pragma once
// Puts every thread of this process on a CPU of its own (the threads in the order they were made,
// round the CPUs), as a multi-core scheduler may place them: a lock that one thread releases and
// takes again at once starves a waiter on another CPU, which one CPU hides. Threads started later
// keep their creator's CPU until this is called again. Returns the number of threads placed.
int SpreadThreadsOverCpus();
// Lets every thread of this process run on every CPU it started with again.
void UnspreadThreads();
