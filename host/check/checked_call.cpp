#include "checked_call.h"

// The thunk is written in assembly because only there can the stack pointer
// be compared across a call that may leave it wrong. It takes
// (function, args, count, &delta) in the C convention, keeps its own frame in
// EBP (preserved by every conforming callee), records the stack pointer the
// callee must leave, calls, stores the difference and restores its frame.
extern "C" uint32_t __cdecl kelCheckedCallThunk(const void *function, const uint32_t *args, uint32_t count,
                                                  int32_t *delta);

#ifdef _MSC_VER

extern "C" __declspec(naked) uint32_t __cdecl kelCheckedCallThunk(const void *, const uint32_t *, uint32_t,
                                                                    int32_t *)
{
    __asm {
        push ebp
        mov ebp, esp
        push esi
        push ebx
        push edi
        mov esi, [ebp + 12]
        mov ecx, [ebp + 16]
        mov ebx, esp
    push_next:
        test ecx, ecx
        jz call_it
        dec ecx
        push dword ptr [esi + ecx * 4]
        jmp push_next
    call_it:
        call dword ptr [ebp + 8]
        mov ecx, esp
        sub ecx, ebx
        mov edx, [ebp + 20]
        mov [edx], ecx
        lea esp, [ebp - 12]
        pop edi
        pop ebx
        pop esi
        pop ebp
        ret
    }
}

#else

// EBX holds the expected stack pointer across the call: it is callee-saved,
// and a callee that does not even keep EBX would be caught as a crash.
asm(".text\n"
    ".globl _kelCheckedCallThunk\n"
    "_kelCheckedCallThunk:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %esi\n"
    "    pushl %ebx\n"
    "    pushl %edi\n"
    "    movl 12(%ebp), %esi\n"
    "    movl 16(%ebp), %ecx\n"
    "    movl %esp, %ebx\n"
    "1:  testl %ecx, %ecx\n"
    "    jz 2f\n"
    "    decl %ecx\n"
    "    pushl (%esi,%ecx,4)\n"
    "    jmp 1b\n"
    "2:  call *8(%ebp)\n"
    "    movl %esp, %ecx\n"
    "    subl %ebx, %ecx\n"
    "    movl 20(%ebp), %edx\n"
    "    movl %ecx, (%edx)\n"
    "    leal -12(%ebp), %esp\n"
    "    popl %edi\n"
    "    popl %ebx\n"
    "    popl %esi\n"
    "    popl %ebp\n"
    "    ret\n");

#endif

CheckedCall CallStdcall(const void *function, const uint32_t *args, uint32_t count)
{
    CheckedCall call = {0, 0};
    call.result = kelCheckedCallThunk(function, args, count, &call.stackDelta);
    return call;
}
