// A stand-in for the port driver, for the tests: it answers the port connection's device
// "\\.\LptAccessAgent" with the driver's two control codes from port registers kept in
// memory. It never executes port I/O, so it loads in Wine's user-mode driver host.
//
// The simulated machine: the port at 0x378 latches its data register (present); the port
// at 0x3BC has nothing behind it (every read 0xFF); the port at 0x278 has a data register
// that does not read back but a control register that reads 0x0C (present by its control
// register).

#include <ddk/wdm.h>

// C, not C++: the DDK headers of mingw-w64 do not compile as C++.

#define READ_PORTS 0x220050
#define WRITE_PORTS 0x220060
_Static_assert(READ_PORTS == CTL_CODE(0x22, 0x14, METHOD_BUFFERED, FILE_ANY_ACCESS), "read");
_Static_assert(WRITE_PORTS == CTL_CODE(0x22, 0x18, METHOD_BUFFERED, FILE_ANY_ACCESS), "write");

struct Port {
    BOOLEAN latchesData;
    UCHAR data;
    UCHAR status;
    UCHAR control;
};

// Index by the address byte's port selector the way direct access does: 1, 2, anything else.
static struct Port ports[3] = {
    {FALSE, 0xFF, 0xFF, 0xFF}, /* 0x3BC */
    {TRUE, 0x00, 0x78, 0x0C},  /* 0x378 */
    {FALSE, 0xFF, 0xFF, 0x0C}, /* 0x278 */
};

static struct Port* PortOf(UCHAR address) {
    const UCHAR selector = address >> 4;
    return &ports[selector == 1 ? 0 : selector == 2 ? 1 : 2];
}

static UCHAR ReadRegister(UCHAR address) {
    const struct Port* port = PortOf(address);
    switch (address & 7) {
        case 0:
            return port->latchesData ? port->data : 0xFF;
        case 1:
            return port->status;
        case 2:
            return port->control;
        default:
            return 0xFF;
    }
}

static void WriteRegister(UCHAR address, UCHAR value) {
    if ((address & 7) == 0) {
        PortOf(address)->data = value;
    }
}

static WCHAR deviceName[] = L"\\Device\\LptAccessAgent";
static WCHAR linkName[] = L"\\DosDevices\\LptAccessAgent";

static UNICODE_STRING Text(WCHAR* text) {
    USHORT length = 0;
    while (text[length / sizeof(WCHAR)] != 0) {
        length += sizeof(WCHAR);
    }
    UNICODE_STRING string = {length, (USHORT)(length + sizeof(WCHAR)), text};
    return string;
}

static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static NTSTATUS NTAPI OpenOrClose(PDEVICE_OBJECT device, PIRP irp) {
    (void)device;
    return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS NTAPI Control(PDEVICE_OBJECT device, PIRP irp) {
    (void)device;
    const PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    const ULONG inSize = stack->Parameters.DeviceIoControl.InputBufferLength;
    const ULONG outSize = stack->Parameters.DeviceIoControl.OutputBufferLength;
    UCHAR* pairs = irp->AssociatedIrp.SystemBuffer;
    if (code != READ_PORTS && code != WRITE_PORTS) {
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    }
    if (pairs == NULL || inSize == 0 || inSize % 2 != 0 || outSize < inSize) {
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    }
    for (ULONG i = 0; i < inSize; i += 2) {
        if (code == READ_PORTS) {
            pairs[i + 1] = ReadRegister(pairs[i]);
        } else {
            WriteRegister(pairs[i], pairs[i + 1]);
        }
    }
    return Complete(irp, STATUS_SUCCESS, inSize);
}

static PDEVICE_OBJECT theDevice;

static void NTAPI Unload(PDRIVER_OBJECT driver) {
    (void)driver;
    UNICODE_STRING link = Text(linkName);
    IoDeleteSymbolicLink(&link);
    IoDeleteDevice(theDevice);
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    (void)registryPath;
    UNICODE_STRING name = Text(deviceName);
    NTSTATUS status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &theDevice);
    if (!NT_SUCCESS(status)) {
        return status;
    }
    UNICODE_STRING link = Text(linkName);
    status = IoCreateSymbolicLink(&link, &name);
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(theDevice);
        return status;
    }
    driver->MajorFunction[IRP_MJ_CREATE] = OpenOrClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = OpenOrClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = Control;
    driver->DriverUnload = Unload;
    return STATUS_SUCCESS;
}
