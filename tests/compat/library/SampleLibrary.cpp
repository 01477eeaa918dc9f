// A library the shared-library tests load: one export, and (built as the unresolved variant)
// a call to a function nothing defines.

extern "C" int SampleLibrary_Answer()
{
    return 42;
}

#ifdef HV50_SAMPLE_UNRESOLVED
extern "C" int SampleLibrary_Missing();

extern "C" int SampleLibrary_CallMissing()
{
    return SampleLibrary_Missing();
}
#endif
