// Preloaded into `mcpb pack`, which stamps every zip entry with the current
// time: a bundle made twice from one commit must be the same bytes, so while
// the packer runs "now" is SOURCE_DATE_EPOCH (scripts/dist.sh passes the
// commit's time, and TZ=UTC, since zip times are local times).
'use strict';
const epoch = Number(process.env.SOURCE_DATE_EPOCH) * 1000;
if (!Number.isFinite(epoch)) throw new Error('fixed-date.cjs needs SOURCE_DATE_EPOCH');
const RealDate = Date;
class FixedDate extends RealDate {
  constructor(...args) {
    if (args.length === 0) super(epoch);
    else super(...args);
  }
  static now() {
    return epoch;
  }
}
globalThis.Date = FixedDate;
